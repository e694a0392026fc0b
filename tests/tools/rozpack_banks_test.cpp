// The drivers' banks as inputs of rozpack, and the P86 bank it writes: banks made here byte by
// byte from the formats' descriptions, the points each entry must give worked out by hand.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rozpack_test_files.h"
#include "tools/rozpack/bank_records.h"
#include "tools/rozpack/banks/bank_file.h"
#include "tools/rozpack/banks/pzi_bank.h"
#include "tools/rozpack/pack_format.h"

using namespace rozpack_test;

namespace {

void append_le(std::vector<uint8_t>& bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A P86 bank: "PCM86 DATA" LF NUL, version, the file's size (3 bytes), 256 entries of start
// (from the file's beginning) and size (3 bytes each), then the data. An empty vector is an
// empty entry.
std::vector<uint8_t> p86_bank(const std::vector<std::vector<uint8_t>>& samples)
{
    std::vector<uint8_t> bytes = {'P', 'C', 'M', '8', '6', ' ', 'D', 'A', 'T', 'A', '\n', 0, 0x11};
    size_t total = 0x610;
    for (const auto& sample : samples)
        total += sample.size();
    append_le(bytes, total, 3);
    size_t start = 0x610;
    for (size_t i = 0; i < 256; ++i) {
        const size_t size = i < samples.size() ? samples[i].size() : 0;
        append_le(bytes, size ? start : 0, 3);
        append_le(bytes, size, 3);
        start += size;
    }
    for (const auto& sample : samples)
        bytes.insert(bytes.end(), sample.begin(), sample.end());
    return bytes;
}

struct PziSample {
    std::vector<uint8_t> data;
    uint16_t rate;
    uint32_t loop_start = 0xFFFFFFFF, loop_end = 0xFFFFFFFF;
};

// A PZI bank: "PZI1", 28 bytes, 128 entries of start (from the table's end), size, loop start,
// loop end (4 bytes each) and rate (2 bytes), then the data.
std::vector<uint8_t> pzi_bank(const std::vector<PziSample>& samples)
{
    std::vector<uint8_t> bytes = {'P', 'Z', 'I', '1'};
    bytes.resize(32, 0);
    bytes[11] = uint8_t(samples.size());
    uint32_t start = 0;
    for (size_t i = 0; i < 128; ++i) {
        const PziSample sample = i < samples.size() ? samples[i] : PziSample{{}, 0};
        append_le(bytes, start, 4);
        append_le(bytes, sample.data.size(), 4);
        append_le(bytes, sample.loop_start, 4);
        append_le(bytes, sample.loop_end, 4);
        append_le(bytes, sample.rate, 2);
        start += uint32_t(sample.data.size());
    }
    for (const auto& sample : samples)
        bytes.insert(bytes.end(), sample.data.begin(), sample.data.end());
    return bytes;
}

struct PpsSample {
    std::vector<uint8_t> data;  // two 4-bit levels a byte, high nibble first
    uint8_t key = 0, volume = 0;
};

// A PPS bank: 14 entries of address (from the file's beginning) and size (2 bytes each), key
// and volume (a byte each), then the data; an empty vector is an entry at address 0.
std::vector<uint8_t> pps_bank(const std::vector<PpsSample>& samples)
{
    std::vector<uint8_t> bytes;
    size_t address = 0x54;
    for (size_t i = 0; i < 14; ++i) {
        const PpsSample sample = i < samples.size() ? samples[i] : PpsSample{};
        append_le(bytes, sample.data.empty() ? 0 : address, 2);
        append_le(bytes, sample.data.size(), 2);
        bytes.push_back(sample.key);
        bytes.push_back(sample.volume);
        address += sample.data.size();
    }
    for (const auto& sample : samples)
        bytes.insert(bytes.end(), sample.data.begin(), sample.data.end());
    return bytes;
}

std::vector<uint8_t> bytes_of(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(uint8_t(v));
    return bytes;
}

struct Expected {
    std::string name;
    uint16_t rate;
    std::vector<int8_t> points;
};

void expect_records(const std::string& pack_path, const std::vector<Expected>& expected)
{
    const auto pack = rozpack::parse_pack(read_bytes(pack_path));
    ASSERT_TRUE(pack) << pack.error();
    ASSERT_EQ(pack->records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const rozpack::SoundRecord& record = pack->records[i];
        EXPECT_EQ(record.format, rozpack::SampleFormat::Pcm8) << i;
        EXPECT_EQ(record.source_name, expected[i].name) << i;
        EXPECT_EQ(record.rate, expected[i].rate) << i;
        EXPECT_EQ(std::vector<int8_t>(record.data.begin(), record.data.end()), expected[i].points) << i;
    }
}

// The bytes of a small bank of each kind, and the records rozpack must make of them.
struct BankCase {
    const char* file;
    std::vector<uint8_t> bytes;
    std::vector<Expected> records;
    std::vector<std::string> lines;  // what rozpack's lines for them must hold
};

std::vector<BankCase> bank_cases()
{
    return {
        // Signed 8-bit at 16540 Hz; entry 1 is empty and makes no record.
        {"SE.P86",
         p86_bank({bytes_of({0x00, 0x40, 0xC0, 0x7F}), {}, bytes_of({0x80, 0x01})}),
         {{"SE.P86#00", 16540, {0, 64, -64, 127}}, {"SE.P86#02", 16540, {-128, 1}}},
         {"SE.P86 entry 0\n", "SE.P86 entry 2\n"}},
        // Unsigned 8-bit, 128 the centre; each entry its own rate; the loop only noted; entry 1
        // is empty.
        {"VO.PZI",
         pzi_bank({{bytes_of({0x80, 0xFF, 0x00}), 8000, 1, 3}, {{}, 0}, {bytes_of({0x81, 0x7F}), 22050}}),
         {{"VO.PZI#00", 8000, {0, 127, -128}}, {"VO.PZI#02", 22050, {1, -1}}},
         {"VO.PZI entry 0 (loops from point 1 to 3)\n", "VO.PZI entry 2\n"}},
        // Levels 15 13 | 9 15 | 0 1; key 10 plays at 16000 x 235 / 225 = 16711 Hz (truncated).
        // Level L: round(255 x 2^((L - 15) / 2)) - 128: 15 -> 127, 13 -> 127.5 -> 128 -> 0,
        // 9 -> 31.875 -> 32 -> -96, 1 -> 1.99 -> 2 -> -126; level 0 -> -128.
        {"DR.PPS",
         pps_bank({{bytes_of({0xFD, 0x9F})}, {}, {bytes_of({0x01}), 10, 3}}),
         {{"DR.PPS#00", 16000, {127, 0, -96, 127}}, {"DR.PPS#02", 16711, {-128, -126}}},
         {"DR.PPS entry 0\n", "DR.PPS entry 2 (the driver plays it 3 levels softer)\n"}},
    };
}

std::string melvar_listing(const std::string& pack)
{
    const std::string listing = pack + ".listing";
    const std::string command = "PC98_CONSOLE=utf8 PC98_AUDIO=none '" PROGRAMS_DIR "/melvar' '" + pack + "' > '" +
                                listing + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream file(listing);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(RozpackBanks, EachKindGivesItsEntriesAsSamples)
{
    for (const BankCase& c : bank_cases()) {
        ScratchFolder folder;
        write_bytes(folder.path(c.file), c.bytes);
        const RunResult run = run_rozpack({folder.path("t.roz"), folder.path(c.file)});
        ASSERT_EQ(run.exit_code, 0) << c.file << ": " << run.err;
        expect_records(folder.path("t.roz"), c.records);
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << c.file << ": " << run.out;
    }
}

TEST(RozpackBanks, MixWithSoundFilesAndTakeTheOptionsBeforeThem)
{
    ScratchFolder folder;
    write_bytes(folder.path("SE.P86"), p86_bank({std::vector<uint8_t>(100, 0x20)}));
    write_wav(folder.path("a.wav"), 8000, 1, 8, {0, 0});
    const RunResult run = run_rozpack({folder.path("t.roz"), folder.path("a.wav"), "--adpcm", "--rate", "8270",
                                       folder.path("SE.P86")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto pack = rozpack::parse_pack(read_bytes(folder.path("t.roz")));
    ASSERT_TRUE(pack) << pack.error();
    ASSERT_EQ(pack->records.size(), 2u);
    EXPECT_EQ(pack->records[0].source_name, "a.wav");
    const rozpack::SoundRecord& entry = pack->records[1];
    EXPECT_EQ(entry.format, rozpack::SampleFormat::Adpcm);
    EXPECT_EQ(entry.rate, 8270);
    EXPECT_EQ(entry.data.size(), 25u);  // 100 points at 16540 Hz are 50 at 8270, two a byte
}

TEST(RozpackBanks, ASoundFileWithTheShapeOfAPpsTableStaysASoundFile)
{
    // Every sixth byte pair of a 16-bit WAV of value 84 at 8000 Hz, as a PPS address, is 0 or
    // at least 84 (0x54, the end of a PPS table): the header's words and the samples.
    ScratchFolder folder;
    write_wav(folder.path("shaped.wav"), 8000, 1, 16, std::vector<short>(100, 84));
    ASSERT_EQ(rozpack::banks::bank_kind_of(read_bytes(folder.path("shaped.wav"))), rozpack::banks::BankKind::Pps);
    const RunResult run = run_rozpack({folder.path("t.roz"), folder.path("shaped.wav")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    expect_records(folder.path("t.roz"), {{"shaped.wav", 8000, std::vector<int8_t>(100, 0)}});
}

TEST(RozpackBanks, SampleNamesKeepTheEntryNumber)
{
    using rozpack::bank_sample_name;
    EXPECT_EQ(bank_sample_name("SE.P86", 2, 2), "SE.P86#02");
    EXPECT_EQ(bank_sample_name("SE.P86", 7, 200), "SE.P86#07");
    EXPECT_EQ(bank_sample_name("MYBANK01.P86", 5, 99), "MYBANK01.P86#05");  // 15 bytes
    EXPECT_EQ(bank_sample_name("MYBANK01.P86", 5, 100), "MYBANK01#05");     // #100 would make 16
    EXPECT_EQ(bank_sample_name("LONGERNAME123.P86", 1, 1), std::nullopt);

    ScratchFolder folder;
    write_bytes(folder.path("LONGERNAME123.P86"), p86_bank({bytes_of({1})}));
    const RunResult run = run_rozpack({folder.path("t.roz"), folder.path("LONGERNAME123.P86")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("rename the bank"), std::string::npos) << run.err;
}

// PZI loop points are offsets from the sample's start; FFFFFFFF is no loop. On a sample of 4
// points, a loop whose end lies past point 4 reaches beyond it; one that ends at or before its
// start has no point to play.
TEST(RozpackBanks, PziLoopsAreNotedAsTheirPointsLieInTheSample)
{
    const struct {
        uint32_t loop_start, loop_end;
        std::string note;
    } cases[] = {
        {0, 4, "loops from point 0 to 4"},
        {1, 3, "loops from point 1 to 3"},
        {1, 5, "loops from point 1 to 5, past the sample's 4 points"},
        {4, 6, "loops from point 4 to 6, past the sample's 4 points"},
        {1, 0xFFFFFFFF, "loops from point 1 to 4294967295, past the sample's 4 points"},
        {3, 1, ""},
        {2, 2, ""},
        {0xFFFFFFFF, 2, ""},
        {0xFFFFFFFF, 0xFFFFFFFF, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.loop_start) + " to " + std::to_string(c.loop_end));
        const std::vector<uint8_t> bank = pzi_bank({{bytes_of({1, 2, 3, 4}), 16000, c.loop_start, c.loop_end}});
        const auto table = rozpack::banks::read_pzi_table(bank, bank.size());
        ASSERT_TRUE(table) << table.error();
        ASSERT_EQ(table->entries.size(), 1u);
        EXPECT_EQ(table->entries[0].note, c.note);
    }
}

TEST(RozpackBanks, BrokenTablesAreRefusedAndNoPackIsMade)
{
    const auto patched = [](std::vector<uint8_t> bytes, size_t at, std::initializer_list<int> values) {
        for (int v : values)
            bytes[at++] = uint8_t(v);
        return bytes;
    };
    const auto cut = [](std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const std::vector<uint8_t> p86 = p86_bank({bytes_of({1, 2, 3, 4})});
    const std::vector<uint8_t> pzi = pzi_bank({{bytes_of({1, 2, 3, 4}), 16000}});
    const std::vector<uint8_t> pps = pps_bank({{bytes_of({1, 2, 3, 4})}});
    struct Case {
        const char* what;
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"P86 table cut short", "a.p86", cut(p86, 1000), "table of 1552 bytes is cut short after 1000"},
        {"P86 data cut short", "a.p86", cut(p86, 0x612), "gives the bank's size as 1556 bytes; the file holds 1554"},
        {"P86 entry past the end", "a.p86", patched(p86, 0x13, {5}), "entry 0 (bytes 1552 to 1557) runs past the end"},
        {"P86 entry in the table", "a.p86", patched(p86, 0x10, {0x00, 0x01}), "entry 0 (bytes 256 to 260) starts inside"},
        {"P86 data one byte short", "a.p86", cut(p86, 0x613), "gives the bank's size as 1556 bytes; the file holds 1555"},
        {"P86 entry on the table's last byte", "a.p86", patched(p86, 0x10, {0x0F, 0x06, 0x00}),
         "entry 0 (bytes 1551 to 1555) starts inside"},
        {"PZI table cut short", "a.pzi", cut(pzi, 2000), "table of 2336 bytes is cut short after 2000"},
        {"PZI entry past the end", "a.pzi", patched(pzi, 0x20, {1}), "entry 0 (bytes 2337 to 2341) runs past the end"},
        {"PZI entry at 0 Hz", "a.pzi", patched(pzi, 0x30, {0, 0}), "entry 0 (bytes 2336 to 2340) has the rate 0 Hz"},
        {"PPS entry past the end", "a.pps", cut(pps, 0x57), "entry 0 (bytes 84 to 88) runs past the end"},
        {"PPS key of 0 Hz", "a.pps", patched(pps, 4, {31}), "its key byte 31 makes the driver play it at 0 Hz"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        write_bytes(folder.path(c.file), c.bytes);
        write_bytes(folder.path("old.roz"), pack_header());
        const RunResult run = run_rozpack({folder.path("old.roz"), folder.path(c.file)});
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(read_bytes(folder.path("old.roz")), pack_header()) << c.what;
        EXPECT_EQ(folder.list(), (std::vector<std::string>{c.file, "old.roz"})) << c.what;
    }
}

TEST(RozpackBanks, PackOfEachKindIsListedExtractedAndRemadeByteForByte)
{
    for (const BankCase& c : bank_cases()) {
        ScratchFolder folder;
        write_bytes(folder.path(c.file), c.bytes);
        ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path(c.file)}).exit_code, 0) << c.file;

        const std::string listing = melvar_listing(folder.path("t.roz"));
        for (size_t i = 0; i < c.records.size(); ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "%3zu  8bit            %6zu  %6u  %s\n", i, c.records[i].points.size(),
                          unsigned(c.records[i].rate), c.records[i].name.c_str());
            EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
        }

        ASSERT_EQ(run_rozpack({"--extract", folder.path("t.roz"), folder.path("x")}).exit_code, 0) << c.file;
        const std::vector<uint8_t> manifest = read_bytes(folder.path("x/pack.txt"));
        const std::string text(manifest.begin(), manifest.end());
        const std::string from = "# from entry 2 of the bank \"" + std::string(c.file) + "\"\n";
        EXPECT_NE(text.find(from + "001_"), std::string::npos) << text;

        const RunResult remade = run_rozpack({"--manifest", folder.path("x/pack.txt"), folder.path("again.roz")});
        ASSERT_EQ(remade.exit_code, 0) << remade.err;
        EXPECT_EQ(read_bytes(folder.path("again.roz")), read_bytes(folder.path("t.roz"))) << c.file;
    }
}

TEST(RozpackP86, BankBytesAreExact)
{
    ScratchFolder folder;
    std::vector<uint8_t> pack = pack_header();
    append_record(pack, 0, "one", 16540, bytes_of({0x01, 0xFF, 0x80}));
    append_record(pack, 0, "empty", 16540, {});
    append_record(pack, 1, "codes", 16540, bytes_of({0x00}));  // decodes to 0xFD 0xFB
    write_bytes(folder.path("p.roz"), pack);
    const RunResult run = run_rozpack({"--p86", folder.path("OUT.P86"), folder.path("p.roz")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("sample 1 is empty"), std::string::npos) << run.err;

    std::vector<uint8_t> expected = {'P', 'C', 'M', '8', '6', ' ', 'D', 'A', 'T', 'A', '\n', 0, 0x11};
    append_le(expected, 0x610 + 5, 3);
    append_le(expected, 0x610, 3);  // entry 0: three points
    append_le(expected, 3, 3);
    expected.resize(expected.size() + 6, 0);  // entry 1: empty
    append_le(expected, 0x613, 3);            // entry 2: two points
    append_le(expected, 2, 3);
    expected.resize(0x610, 0);
    for (int b : {0x01, 0xFF, 0x80, 0xFD, 0xFB})
        expected.push_back(uint8_t(b));
    EXPECT_EQ(read_bytes(folder.path("OUT.P86")), expected);
}

TEST(RozpackP86, RoundTripKeepsEachSampleWithinTheResamplingsError)
{
    // A 440 Hz tone at 8000 Hz and one at 16540 Hz: the bank holds both at 16540 Hz, so read
    // back through rozpack the first is the tone worked out at 16540 Hz, within the error of
    // resampling and of rounding twice to 8 bits, and the second is exactly itself.
    std::vector<uint8_t> slow(800), exact(300);
    for (size_t i = 0; i < slow.size(); ++i)
        slow[i] = uint8_t(int8_t(std::lround(90 * std::sin(2 * M_PI * 440.0 * double(i) / 8000))));
    for (size_t i = 0; i < exact.size(); ++i)
        exact[i] = uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * 1000.0 * double(i) / 16540))));
    std::vector<uint8_t> pack = pack_header();
    append_record(pack, 0, "slow", 8000, slow);
    append_record(pack, 0, "exact", 16540, exact);
    ScratchFolder folder;
    write_bytes(folder.path("p.roz"), pack);
    ASSERT_EQ(run_rozpack({"--p86", folder.path("B.P86"), folder.path("p.roz")}).exit_code, 0);
    const RunResult back = run_rozpack({folder.path("back.roz"), folder.path("B.P86")});
    ASSERT_EQ(back.exit_code, 0) << back.err;

    const auto read = rozpack::parse_pack(read_bytes(folder.path("back.roz")));
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->records.size(), 2u);
    EXPECT_EQ(read->records[0].rate, 16540);
    ASSERT_EQ(read->records[0].data.size(), 1654u);  // round(800 x 16540 / 8000)
    double worst = 0;
    for (size_t i = 50; i + 50 < 1654; ++i) {  // away from the filter's edges
        const double ideal = 90 * std::sin(2 * M_PI * 440.0 * double(i) / 16540);
        worst = std::max(worst, std::abs(int8_t(read->records[0].data[i]) - ideal));
    }
    EXPECT_LT(worst, 2.0);
    EXPECT_EQ(read->records[1].data, exact);
}

TEST(RozpackP86, RefusesWhatABankCannotHoldAndReplacesOnlyABank)
{
    ScratchFolder folder;
    std::vector<uint8_t> pack = pack_header();
    append_record(pack, 0, "a", 16540, {1});
    write_bytes(folder.path("p.roz"), pack);
    std::vector<uint8_t> many = pack_header();
    for (int i = 0; i < 257; ++i)
        append_record(many, 0, "a", 16540, {1});
    write_bytes(folder.path("many.roz"), many);
    write_bytes(folder.path("text.P86"), bytes_of({'h', 'i'}));

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--p86", folder.path("many.P86"), folder.path("many.roz")}, "a P86 bank holds 256 samples, not 257"},
        {{"--p86", folder.path("text.P86"), folder.path("p.roz")}, "is not a P86 bank; give --force"},
        {{"--p86", folder.path("p.roz"), folder.path("p.roz"), "--force"}, "is also one of the files"},
        {{"--p86", folder.path("x.P86")}, "--p86 needs the bank to write and a pack"},
    };
    for (const Case& c : cases) {
        const RunResult run = run_rozpack(c.args);
        EXPECT_EQ(run.exit_code, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(read_bytes(folder.path("text.P86")), bytes_of({'h', 'i'}));
    EXPECT_EQ(read_bytes(folder.path("p.roz")), pack);
    EXPECT_EQ(run_rozpack({"--p86", folder.path("text.P86"), folder.path("p.roz"), "--force"}).exit_code, 0);
    // An existing bank is replaced without --force.
    EXPECT_EQ(run_rozpack({"--p86", folder.path("text.P86"), folder.path("p.roz")}).exit_code, 0);
}
