// melvar end to end on the machine: usage, the listing's exact bytes, every message and its
// exit code, pack names, and the option rules reaching the program state.
#include <string>
#include <vector>

#include "inspector/break_guard.h"
#include "inspector/program_state.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "melvar_harness.h"

namespace inspector_test {
namespace {

using inspector::OutputDevice;
using inspector::program;

// The usage text in Shift-JIS, bytes from an independent CP932 encoder.
const std::string usage_text =
    "Usage : melvar [-opt1] [-opt2] \x81" "c file[.roz]\n\n"
    "    -B       :\x81@\x82\x82\x82\x85\x82\x85\x82\x90\x82\xc5\x82o\x82" "b\x82l\x82\xf0\x8d\xc4\x90\xb6\n"
    "    -H       :\x81@\x82W\x82U\x83{\x81[\x83h\x82\xc5\x82o\x82" "b\x82l\x82\xf0\x8d\xc4\x90\xb6\n"
    "    -S       :\x81@\x82r\x82r\x82" "f\x82\xc5\x82o\x82" "b\x82l\x82\xf0\x8d\xc4\x90\xb6\n"
    "    -R[n]    :\x81@\x8d\xc4\x90\xb6\x83\x8c\x81[\x83g\x82\xf0n\x82\xc9\x8c\xc5\x92\xe8\n\n"
    "\x81" "E'-B','-H','-S'\x83I\x83v\x83V\x83\x87\x83\x93\x8eg\x97p\x8e\x9e,0\x81`9,A\x81`Z\x83L"
    "\x81[\x82\xc5\x8d\xc4\x90\xb6\x82\xb7\x82\xe9\x82o\x82" "b\x82l\x82\xf0\x8ew\x92\xe8.\n"
    "\x81" "E\x83X\x83y\x81[\x83X\x82\xc5\x8f\x87\x8e\x9f\x8d\xc4\x90\xb6.\x83\x8a\x83^\x81[\x83\x93"
    "\x82\xc5\x8d\xc4\x90\xb6\x92\x86\x8e~.\x82" "d\x82r\x82" "b\x82\xc5\x8fI\x97\xb9.\n";

const std::string not_enough_conventional =
    "\x83R\x83\x93\x83x\x83\x93\x83V\x83\x87\x83i\x83\x8b\x83\x81\x83\x82\x83\x8a\x82\xaa\x95s\x91"
    "\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7.\n";
const std::string emb_refused =
    "\x82" "d\x82l\x82" "a\x82\xaa\x8am\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n";
const std::string emb_full =
    "\x82" "d\x82l\x82" "a\x82\xaa\x95s\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7.\n";
const std::string unsupported_format =
    "\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x83t\x83H\x81[\x83}\x83" "b\x83g\x82"
    "\xaa\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7.\n";
const std::string is_not_found = " \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1.\n";
const std::string is_broken = " \x82\xaa\x88\xd9\x8f\xed\x82\xc5\x82\xb7.\n";
const std::string beyond_tables =
    "\x82o\x82" "b\x82l\x82\xaa\x82Q\x82T\x82U\x8c\xc2\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x82\xbd\x82"
    "\xdf,\x82Q\x82T\x82U\x94\xd4\x88\xc8\x8d~\x82\xcd\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xdc\x82"
    "\xb9\x82\xf1.\n";

std::string listing_head(const std::string& pack_name, const std::string& author)
{
    return "data : " + pack_name + "  by  " + author + "\n\n" + column_header;
}

pc98::Settings with_xms_kb(uint32_t kb)
{
    pc98::Settings settings = quiet_settings();
    settings.xms_kb = kb;
    return settings;
}

// -- usage ------------------------------------------------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    pc98::Settings settings;
};
// Named cases print as their names (test listings stay readable).
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class Usage : public MelvarTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(Usage, IsShownAfterTheBannerAndCountsAsDone)
{
    const RunResult run = run_melvar(GetParam().arguments, GetParam().settings);
    EXPECT_EQ(run.output, banner + usage_text);
    EXPECT_EQ(run.exit_code, 0);
}

pc98::Settings tiny_conventional_memory()
{
    pc98::Settings settings = quiet_settings();
    settings.conventional_kb = 32;
    return settings;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Usage,
    testing::Values(UsageCase{"no_argument", {}, quiet_settings()},
                    // before any memory is requested
                    UsageCase{"no_argument_little_memory", {}, tiny_conventional_memory()},
                    UsageCase{"options_only", {"-b"}, quiet_settings()},
                    // a missing pack name comes before any XMS message
                    UsageCase{"device_without_xms", {"-b", "-r8000"}, with_xms_kb(0)}),
    [](const auto& info) { return info.param.name; });

// -- the listing ------------------------------------------------------------------------------

std::vector<TestRecord> one_of_each_format()
{
    return {
        {0, "A.PCM", 16540, pattern_bytes(12000, 1)},
        {1, "B.ADP", 8000, pattern_bytes(3, 2)},
        {2, "C", 44100, pattern_bytes(1, 3)},
        // a name filling its 16 bytes, with no zero byte
        {3, "0123456789ABCDEF", 0, {}},
    };
}

const std::string author_of_32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // no zero byte either

const std::string one_of_each_listing =
    "data : voice.roz  by  ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\n\n"
    "No.   format          size    rate   original data\n"
    "---  --------------  ------  ------  ----------------\n"
    "  0  8bit             12000   16540  A.PCM\n"
    "  1  adpcm                3    8000  B.ADP\n"
    "  2  8bit(\x8b\xad\x90\xa7" "EMS)        1   44100  C\n"
    "  3  adpcm(\x8b\xad\x90\xa7" "EMS)       0       0  0123456789ABCDEF\n";

TEST_F(MelvarTest, ListsEveryFormatWithoutAnXmsDriver)
{
    write_file("voice.roz", pack_bytes(author_of_32, one_of_each_format()));
    const RunResult run = run_melvar({"voice"}, with_xms_kb(0));
    EXPECT_EQ(run.output, banner + one_of_each_listing);
    EXPECT_EQ(run.exit_code, 0);
}

TEST_F(MelvarTest, ListsTheSameWhileLoading)
{
    write_file("voice.roz", pack_bytes(author_of_32, one_of_each_format()));
    const RunResult run = run_melvar({"-B", "voice"});
    EXPECT_EQ(run.output, banner + one_of_each_listing);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(program.sample_count, 4);
}

TEST_F(MelvarTest, HeaderOnlyPackListsNoSample)
{
    write_file("empty.roz", pack_bytes("TEAM", {}));
    const RunResult run = run_melvar({"-b", "empty"});
    EXPECT_EQ(run.output, banner + listing_head("empty.roz", "TEAM"));
    EXPECT_EQ(run.exit_code, 0);
}

TEST_F(MelvarTest, RecordNumbersAreRightAlignedInThreeColumns)
{
    std::vector<TestRecord> records(12, TestRecord{0, "N", 11025, {0x11}});
    write_file("many.roz", pack_bytes("", records));
    const RunResult run = run_melvar({"many"});
    std::string expected = banner + listing_head("many.roz", "");
    for (const char* number : {"  0", "  1", "  2", "  3", "  4", "  5", "  6", "  7", "  8",
                               "  9", " 10", " 11"})
        expected += std::string(number) + "  8bit                 1   11025  N\n";
    EXPECT_EQ(run.output, expected);
}

// -- packs with more records than the sample tables hold --------------------------------------

class OverFullPack : public MelvarTest {
protected:
    void SetUp() override
    {
        MelvarTest::SetUp();
        std::vector<TestRecord> records(300, TestRecord{0, "X", 8000, {0x40}});
        write_file("big.roz", pack_bytes("", records));
        listing = banner + listing_head("big.roz", "");
        char line[64];
        for (unsigned i = 0; i < 300; ++i) {
            snprintf(line, sizeof line, "%3u  8bit                 1    8000  X\n", i);
            listing += line;
        }
    }
    std::string listing;
};

TEST_F(OverFullPack, IsListedInFullWhenOnlyListing)
{
    const RunResult run = run_melvar({"big"});
    EXPECT_EQ(run.output, listing);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(program.sample_count, 256);
}

TEST_F(OverFullPack, LoadsTheFirst256AndSaysSo)
{
    const RunResult run = run_melvar({"-s", "big"});
    EXPECT_EQ(run.output, listing + beyond_tables);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(program.sample_count, 256);
    EXPECT_EQ(program.store_used, 256u * 2);  // each 1-byte sample takes 2 bytes
    EXPECT_EQ(program.sample_offset_table[255], 255u * 2);
}

// -- failures ---------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<uint8_t> file;  // written as "p.roz"
    std::vector<std::string> arguments;
    pc98::Settings settings;
    std::string expected;  // after the banner
    std::string errors = "";  // standard error, when a broken pack says where
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Failure : public MelvarTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, PrintsOneMessageAndExitsWithOne)
{
    write_file("p.roz", GetParam().file);
    const RunResult run = run_melvar(GetParam().arguments, GetParam().settings);
    EXPECT_EQ(run.output, banner + GetParam().expected);
    EXPECT_EQ(run.exit_code, 1);
    if (!GetParam().errors.empty()) {
        EXPECT_EQ(run.errors, GetParam().errors);
    }
}

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t drop)
{
    bytes.resize(bytes.size() - drop);
    return bytes;
}

const std::vector<uint8_t> good_pack = pack_bytes("T", {{0, "S", 8000, pattern_bytes(100, 4)}});
const std::string good_head = listing_head("p.roz", "T");
const std::string good_line = "  0  8bit               100    8000  S\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, Failure,
    testing::Values(
        FailureCase{"pack_missing", {}, {"nothere"}, quiet_settings(), "nothere.roz" + is_not_found},
        FailureCase{"empty_file", {}, {"p"}, quiet_settings(), "p.roz" + is_broken,
                    "melvar: p.roz: offset 0: not a sound pack (no \"ROZ\" at its start)\n"},
        FailureCase{"two_bytes", bytes_of("RO"), {"p"}, quiet_settings(), "p.roz" + is_broken},
        FailureCase{"graphics_pack", bytes_of(std::string("TOV") + std::string(37, 'x')), {"p"},
                    quiet_settings(), "p.roz" + is_broken,
                    "melvar: p.roz: offset 0: a graphics pack or a build script (\"TOV\" at its start), not a sound "
                    "pack: tovdump lists a graphics pack, tov builds one from a script\n"},
        FailureCase{"other_magic", bytes_of(std::string("RIFF") + std::string(36, 'x')), {"p"},
                    quiet_settings(), "p.roz" + is_broken,
                    "melvar: p.roz: offset 0: not a sound pack (no \"ROZ\" at its start)\n"},
        FailureCase{"header_cut_short", truncated(pack_bytes("TEAM", {}), 1), {"p"},
                    quiet_settings(), "p.roz" + is_broken,
                    "melvar: p.roz: offset 39: the file ends inside the 40-byte header\n"},
        FailureCase{"format_4_after_a_record",
                    pack_bytes("T", {{0, "S", 8000, pattern_bytes(100, 4)}, {4, "Q", 1, {1, 2}}}),
                    {"p"}, quiet_settings(), good_head + good_line + unsupported_format},
        FailureCase{"format_255_first", pack_bytes("T", {{255, "Q", 1, {}}}), {"-b", "p"},
                    quiet_settings(), good_head + unsupported_format},
        // the file ends inside a record header: no line for it
        FailureCase{"record_header_cut", truncated(good_pack, 100 + 1), {"p"}, quiet_settings(),
                    good_head + "p.roz" + is_broken,
                    "melvar: p.roz: offset 62: record 0 (at 40): the file ends inside its 23-byte header\n"},
        FailureCase{"format_byte_only", truncated(good_pack, 100 + 22), {"-b", "p"},
                    quiet_settings(), good_head + "p.roz" + is_broken},
        // the file ends inside the data: the line shows the header, then the pack is broken
        FailureCase{"data_cut_listing", truncated(good_pack, 1), {"p"}, quiet_settings(),
                    good_head + good_line + "p.roz" + is_broken,
                    "melvar: p.roz: offset 162: record 0 (at 40): its data of 100 bytes is cut short after 99\n"},
        FailureCase{"data_cut_loading", truncated(good_pack, 50), {"-b", "p"}, quiet_settings(),
                    good_head + good_line + "p.roz" + is_broken,
                    "melvar: p.roz: offset 113: record 0 (at 40): its data of 100 bytes is cut short after 50\n"},
        FailureCase{"no_conventional_memory", good_pack, {"p"}, tiny_conventional_memory(),
                    not_enough_conventional},
        FailureCase{"device_without_xms", good_pack, {"-h", "p"}, with_xms_kb(0), emb_refused},
        // 1 KB of extended memory: 1025 bytes do not fit
        FailureCase{"store_overflow_8bit",
                    pack_bytes("T", {{0, "S", 8000, pattern_bytes(1025, 5)}}), {"-b", "p"},
                    with_xms_kb(1),
                    good_head + "  0  8bit              1025    8000  S\n" + emb_full},
        FailureCase{"store_overflow_adpcm",
                    pack_bytes("T", {{0, "S", 8000, pattern_bytes(1000, 6)},
                                     {1, "A", 8000, pattern_bytes(13, 7)}}),
                    {"-b", "p"}, with_xms_kb(1),
                    good_head + "  0  8bit              1000    8000  S\n" +
                        "  1  adpcm               13    8000  A\n" + emb_full}),
    [](const auto& info) { return info.param.name; });

TEST_F(MelvarTest, SampleEndingExactlyAtTheStoreEndFits)
{
    // 1023 bytes take 1024 with the pad byte; ADPCM 511 bytes would be 1022 and 512 are 1024.
    for (const TestRecord& record : {TestRecord{0, "odd", 8000, pattern_bytes(1023, 8)},
                                     TestRecord{3, "adp", 8000, pattern_bytes(512, 9)}}) {
        write_file("fit.roz", pack_bytes("", {record}));
        const RunResult run = run_melvar({"-b", "fit"}, with_xms_kb(1));
        EXPECT_EQ(run.exit_code, 0) << record.source_name;
        EXPECT_EQ(program.store_used, 1024u) << record.source_name;
    }
}

// -- pack names -------------------------------------------------------------------------------

TEST_F(MelvarTest, PackNameGetsRozOnlyWithoutAnyDot)
{
    std::filesystem::create_directory("sub.d");
    const std::string long_directory(120, 'd');
    std::filesystem::create_directories(long_directory + "/" + long_directory);
    const std::string long_name = long_directory + "/" + long_directory + "/" + std::string(90, 'n');
    struct NameCase {
        std::string argument, file;
    };
    for (const NameCase& c : {NameCase{"my.pak", "my.pak"}, NameCase{"sub.d/pack", "sub.d/pack"},
                              NameCase{"../" + scratch.filename().string() + "/x", "x"},
                              NameCase{long_name, long_name + ".roz"}}) {
        write_file(c.file, pack_bytes("N", {}));
        const RunResult run = run_melvar({c.argument});
        const std::string shown = c.argument.find('.') == std::string::npos ? c.argument + ".roz"
                                                                             : c.argument;
        EXPECT_EQ(run.output, banner + listing_head(shown, "N")) << c.argument;
        EXPECT_EQ(run.exit_code, 0) << c.argument;
    }
}

// -- options reach the program ----------------------------------------------------------------

TEST_F(MelvarTest, OptionsSetTheProgramState)
{
    // The option rules have their own table; one run shows device, rate and the rate-follow
    // switch reaching the program's state.
    write_file("pack.roz", pack_bytes("", {{0, "S", 8000, {1, 2}}}));
    const RunResult run = run_melvar({"-s", "-R22050abc", "pack"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(program.output_device, OutputDevice::Ssg);
    EXPECT_EQ(program.playback_rate, 22050);
    EXPECT_FALSE(program.follow_sample_rate);
    EXPECT_EQ(program.sample_rate_table[0], 8000);
}

TEST_F(MelvarTest, BoardOptionFallsBackToTheBeeperSilently)
{
    write_file("pack.roz", pack_bytes("", {}));
    pc98::Settings no_board = quiet_settings();
    no_board.board86.reset();
    const RunResult run = run_melvar({"/H", "pack"}, no_board);
    EXPECT_EQ(run.output, banner + listing_head("pack.roz", ""));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(program.output_device, OutputDevice::Beeper);
}

} // namespace
} // namespace inspector_test

namespace inspector_test {
namespace {

TEST(BreakGuard, TakesBothBreakVectorsAndGivesThemBack)
{
    pc98::InterruptHandler before[2], guarded[2], after[2];
    bool interrupts_on = false;
    pc98::run_program(quiet_settings(), [&] {
        before[0] = pc98::dos::get_vector(0x06), before[1] = pc98::dos::get_vector(0x23);
        inspector::install_break_guard();
        guarded[0] = pc98::dos::get_vector(0x06), guarded[1] = pc98::dos::get_vector(0x23);
        inspector::remove_break_guard();
        after[0] = pc98::dos::get_vector(0x06), after[1] = pc98::dos::get_vector(0x23);
        interrupts_on = pc98::interrupt_flag();
    });
    EXPECT_NE(guarded[0], before[0]);
    EXPECT_NE(guarded[1], before[1]);
    EXPECT_EQ(guarded[0], guarded[1]);  // one do-nothing handler for both
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_TRUE(interrupts_on);
}

} // namespace
} // namespace inspector_test
