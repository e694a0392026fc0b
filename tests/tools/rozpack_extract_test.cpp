// Extracting packs: the samples come back exactly, names from a pack stay inside the folder,
// and a malformed pack is refused with the byte offset of its fault before anything is written.
#include <gtest/gtest.h>

#include <cmath>

#include "playback/adpcm.h"
#include "rozpack_test_files.h"
#include "tools/rozpack/sample_file_name.h"

using namespace rozpack_test;

TEST(RozpackExtract, RoundTripGivesTheSamplesBack)
{
    ScratchFolder folder;
    const std::vector<short> pcm = {-128 * 256, -1 * 256, 0, 1 * 256, 127 * 256, 50 * 256, -77 * 256};
    write_wav(folder.path("p.wav"), 8000, 1, 8, pcm);
    std::vector<short> tone(501);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(20000 * std::sin(double(i) * 0.1));
    write_wav(folder.path("tone.wav"), 11025, 1, 16, tone);
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path("p.wav"), "--adpcm", folder.path("tone.wav")}).exit_code, 0);

    const RunResult run = run_rozpack({"--extract", folder.path("t.roz"), folder.path("out")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(folder.list("out"),
              (std::vector<std::string>{"000_p.wav", "001_tone.adpcm", "001_tone.wav", "pack.txt"}));

    const Wav8 first = read_wav8(folder.path("out/000_p.wav"));
    EXPECT_EQ(first.rate, 8000);
    EXPECT_EQ(first.samples, (std::vector<int8_t>{-128, -1, 0, 1, 127, 50, -77}));

    // The ADPCM record comes out as the decoder turns the pack's own bytes: 251 bytes, 502 points.
    const std::vector<uint8_t> pack = read_bytes(folder.path("t.roz"));
    const size_t data_at = 40 + 23 + pcm.size() + 23;
    ASSERT_EQ(pack.size(), data_at + 251);
    std::vector<uint8_t> decoded(502);
    playback::AdpcmState state;
    playback::adpcm_decode_bytes(state, pack.data() + data_at, 251, decoded.data());
    const Wav8 second = read_wav8(folder.path("out/001_tone.wav"));
    EXPECT_EQ(second.rate, 11025);
    EXPECT_EQ(second.samples, std::vector<int8_t>(decoded.begin(), decoded.end()));
}

TEST(RozpackExtract, ForcedEmsFormatsExtractLikeTheirPlainKinds)
{
    std::vector<uint8_t> bytes = pack_header();
    append_record(bytes, 2, "E8", 8000, {0x05, 0xFB});
    append_record(bytes, 3, "EA", 8000, {0x00});  // decodes to 0xFD, 0xFB
    ScratchFolder folder;
    write_bytes(folder.path("e.roz"), bytes);
    ASSERT_EQ(run_rozpack({"--extract", folder.path("e.roz"), folder.path("out")}).exit_code, 0);
    EXPECT_EQ(read_wav8(folder.path("out/000_E8.wav")).samples, (std::vector<int8_t>{5, -5}));
    EXPECT_EQ(read_wav8(folder.path("out/001_EA.wav")).samples, (std::vector<int8_t>{-3, -5}));
}

TEST(RozpackExtract, NamesFromAPackStayInsideTheFolder)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A.PCM", "007_A.PCM.wav"},
        {"../../evil", "007_______evil.wav"},
        {"..", "007___.wav"},
        {"a/b\\c", "007_a_b_c.wav"},
        {".hidden", "007__hidden.wav"},
        {"trail.", "007_trail_.wav"},
        {"a..b", "007_a__b.wav"},
        {std::string("t\x01\x1f\x7f", 4), "007_t___.wav"},
        {"\x83\x65st", "007_\u30c6st.wav"},  // katakana te: a lead byte, then an ASCII trail byte
        {"\x83\x65\x83\x58\x83\x67.PCM", "007_\u30c6\u30b9\u30c8.PCM.wav"},
        {"\x83 \xff\x81\x40x", "007_____x.wav"},  // a lead byte with no trail, a stray byte, a full-width space
        {"name.wav", "007_name.wav"},
        {"", "007.wav"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(rozpack::sample_file_name(7, name), expected) << name;
    EXPECT_EQ(rozpack::sample_file_name(1234, "x"), "1234_x.wav");

    // Written for real, every file lands in the folder and nowhere else.
    std::vector<uint8_t> bytes = pack_header();
    for (const auto& [name, expected] : cases)
        append_record(bytes, 0, name, 8000, {1});
    ScratchFolder folder;
    write_bytes(folder.path("n.roz"), bytes);
    std::filesystem::create_directories(folder.path("deep/out"));
    const RunResult run = run_rozpack({"--extract", folder.path("n.roz"), folder.path("deep/out")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"deep", "n.roz"}));
    EXPECT_EQ(folder.list("deep"), std::vector<std::string>{"out"});
    EXPECT_EQ(folder.list("deep/out").size(), cases.size() + 1);  // and the manifest
}

TEST(RozpackExtract, MalformedPacksNameTheOffset)
{
    const std::vector<uint8_t> header = pack_header();
    auto with = [&](auto&& build) {
        std::vector<uint8_t> bytes = header;
        build(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"empty file", {}, "byte offset 0: not a sound pack"},
        {"two bytes", {'R', 'O'}, "byte offset 0: not a sound pack"},
        {"other magic", std::vector<uint8_t>{'T', 'O', 'V', 0, 0, 0, 0, 0}, "byte offset 0: not a sound pack"},
        {"short header", {'R', 'O', 'Z', 0, 0, 0, 0, 0, 'A', 'B'}, "byte offset 10: the 40-byte pack header is cut short"},
        {"format 4", with([](auto& b) { append_record(b, 4, "X", 8000, {}); }), "byte offset 40: record 0 (at 40) has the unsupported format 4"},
        {"format 255 after a good record", with([](auto& b) {
             append_record(b, 0, "A", 8000, {1, 2, 3});
             append_record(b, 255, "X", 8000, {});
         }),
         "byte offset 66: record 1 (at 66) has the unsupported format 255"},
        {"cut record header", with([](auto& b) { b.insert(b.end(), {0, 'A', 'B', 0, 0, 0, 0, 0, 0, 0}); }),
         "byte offset 50: record 0 (at 40): the 23-byte record header is cut short"},
        {"cut data", with([](auto& b) { append_record(b, 1, "A", 8000, {1, 2}, 5); }),
         "byte offset 65: record 0 (at 40): its data of 5 bytes is cut short after 2"},
        {"huge size", with([](auto& b) { append_record(b, 0, "A", 8000, {1}, 0xFFFFFFFFu); }),
         "byte offset 64: record 0 (at 40): its data of 4294967295 bytes is cut short after 1"},
        {"rate 0", with([](auto& b) {
             append_record(b, 0, "A", 8000, {1});
             append_record(b, 0, "B", 0, {1});
         }),
         "record 1 (at byte offset 64) has the rate 0 Hz"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        write_bytes(folder.path("bad.roz"), c.bytes);
        const RunResult run = run_rozpack({"--extract", folder.path("bad.roz"), folder.path("out")});
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out"))) << c.what << ": nothing is written";
    }
}

TEST(RozpackExtract, AHeaderOnlyPackExtractsNothing)
{
    ScratchFolder folder;
    write_bytes(folder.path("h.roz"), pack_header());
    EXPECT_EQ(run_rozpack({"--extract", folder.path("h.roz"), folder.path("out")}).exit_code, 0);
    EXPECT_EQ(folder.list("out"), std::vector<std::string>{"pack.txt"});
}

TEST(RozpackExtract, MissingPackOrBadArgumentsAreRefused)
{
    ScratchFolder folder;
    const RunResult missing = run_rozpack({"--extract", folder.path("none.roz"), folder.path("out")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("none.roz: no such file"), std::string::npos) << missing.err;
    const RunResult short_args = run_rozpack({"--extract", folder.path("none.roz")});
    EXPECT_EQ(short_args.exit_code, 1);
    EXPECT_NE(short_args.err.find("needs a pack and a directory"), std::string::npos) << short_args.err;
}

TEST(RozpackExtract, NeverFollowsALinkNorReplacesAFile)
{
    std::vector<uint8_t> bytes = pack_header();
    append_record(bytes, 0, "a", 8000, {1});
    append_record(bytes, 1, "b", 8000, {0x00});
    // What stands in the target folder: a file of its own, or a link to a file outside it that
    // is there or is not.
    enum class Planted { file, link, dangling_link };
    struct Case {
        const char* what;
        std::string planted;  // its name
        Planted as;
    };
    for (const Case& c : {Case{"a link where the first WAV goes", "000_a.wav", Planted::link},
                          Case{"a dangling link", "001_b.wav", Planted::dangling_link},
                          Case{"a file where the ADPCM bytes go", "001_b.adpcm", Planted::file},
                          Case{"a file where the manifest goes", "pack.txt", Planted::file},
                          Case{"a link where the manifest goes", "pack.txt", Planted::link}}) {
        ScratchFolder folder;
        write_bytes(folder.path("p.roz"), bytes);
        write_bytes(folder.path("victim"), {'k', 'e', 'e', 'p'});
        std::filesystem::create_directory(folder.path("out"));
        if (c.as == Planted::file)
            write_bytes(folder.path("out/" + c.planted), {'m', 'i', 'n', 'e'});
        else
            std::filesystem::create_symlink(folder.path(c.as == Planted::link ? "victim" : "nowhere"),
                                            folder.path("out/" + c.planted));

        const RunResult run = run_rozpack({"--extract", folder.path("p.roz"), folder.path("out")});
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_NE(run.err.find(c.planted + " is there already"), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(folder.list("out"), std::vector<std::string>{c.planted}) << c.what << ": nothing is written";
        EXPECT_EQ(read_bytes(folder.path("victim")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'})) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder.path("nowhere"))) << c.what;
        if (c.as == Planted::file) {
            EXPECT_EQ(read_bytes(folder.path("out/" + c.planted)), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
        }
    }
}
