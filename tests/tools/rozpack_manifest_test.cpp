// Extract and remake: the manifest an extraction writes makes the very same pack again, an edit
// of one line or one sound file changes that sample alone, and a bad manifest is refused with
// the line of its fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <fstream>
#include <regex>

#include "rozpack_test_files.h"
#include "tools/rozpack/pack_format.h"

using namespace rozpack_test;

namespace {

std::vector<uint8_t> text_bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string read_text(const std::string& path)
{
    const std::vector<uint8_t> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A pack with what other makers leave in it: header bytes 3 to 7 set, bytes after a name's
// zero, a 16-byte name with no zero, a name that is no Shift-JIS, odd and empty samples, the
// forced-EMS formats, a 32-byte author.
std::vector<uint8_t> foreign_pack()
{
    std::vector<uint8_t> bytes = {'R', 'O', 'Z', 0x01, 0x02, 0x00, 0xFE, 0x1A};
    append_text(bytes, "\x83\x65\x83\x58\x83\x67 \"q\" \\ 0123456789ABCDEFGHI", 32);
    append_record(bytes, 0, std::string("A.PCM\0junk", 10), 16540, {0x80, 0x7F, 0x00});
    append_record(bytes, 1, "sixteen_bytes_nm", 8000, {0x00, 0x70, 0xF7, 0x12});
    append_record(bytes, 2, "\xFF\x83\x01\x87\x90", 11025, {0x11, 0x22});
    append_record(bytes, 3, "\x89\xB9", 22050, {0x77});
    append_record(bytes, 0, "empty", 4000, {});
    return bytes;
}

std::vector<uint8_t> tone_pack(ScratchFolder& folder)
{
    std::vector<short> tone(3001);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = short(20000 * std::sin(double(i) * 0.05) * std::exp(-double(i) / 2000));
    write_wav(folder.path("tone.wav"), 11025, 1, 16, tone);
    write_wav(folder.path("click.wav"), 8000, 1, 8, {0, 100 * 256, -100 * 256, 3 * 256, 0});
    write_wav(folder.path("\xe9\x9f\xb3.wav"), 22050, 2, 16, std::vector<short>(200, 4096));  // 音.wav
    const RunResult made = run_rozpack({folder.path("t.roz"), "--author", "作者", folder.path("click.wav"), "--adpcm",
                                        folder.path("tone.wav"), folder.path("\xe9\x9f\xb3.wav")});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return read_bytes(folder.path("t.roz"));
}

// Pack record i's bytes, header included, for comparing packs record by record.
std::vector<std::vector<uint8_t>> record_bytes(const std::vector<uint8_t>& pack)
{
    const auto parsed = rozpack::parse_pack(pack);
    EXPECT_TRUE(parsed) << parsed.error();
    std::vector<std::vector<uint8_t>> records;
    if (!parsed)
        return records;
    for (const rozpack::SoundRecord& record : parsed->records) {
        const size_t length = 23 + record.data.size();
        records.emplace_back(pack.begin() + long(record.offset), pack.begin() + long(record.offset + length));
    }
    return records;
}

} // namespace

TEST(RozpackManifest, RemakingAnUnchangedExtractionGivesTheSameBytes)
{
    ScratchFolder folder;
    for (const auto& [what, pack] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"made by rozpack", tone_pack(folder)}, {"made elsewhere", foreign_pack()}}) {
        write_bytes(folder.path("in.roz"), pack);
        std::filesystem::remove_all(folder.path("x"));
        const RunResult extracted = run_rozpack({"--extract", folder.path("in.roz"), folder.path("x")});
        ASSERT_EQ(extracted.exit_code, 0) << what << ": " << extracted.err;
        const RunResult remade = run_rozpack({"--manifest", folder.path("x/pack.txt"), folder.path("again.roz")});
        ASSERT_EQ(remade.exit_code, 0) << what << ": " << remade.err;
        EXPECT_EQ(read_bytes(folder.path("again.roz")), pack) << what;
    }
}

// The manifest as editors and people leave it: CR LF line ends, a byte order mark before them,
// hexadecimal digits in lower case in the reserved bytes and in the escapes. Each makes the
// very pack the manifest was written from.
TEST(RozpackManifest, EditedManifestsMakeTheSamePack)
{
    ScratchFolder folder;
    write_bytes(folder.path("in.roz"), foreign_pack());
    ASSERT_EQ(run_rozpack({"--extract", folder.path("in.roz"), folder.path("x")}).exit_code, 0);
    const std::string manifest = read_text(folder.path("x/pack.txt"));
    const auto crlf = [](std::string text) { return std::regex_replace(text, std::regex("\n"), "\r\n"); };
    // Every hexadecimal byte the manifest writes (the reserved bytes, \xNN) in lower case.
    const auto lower_hex = [](const std::string& text) {
        std::string out;
        std::smatch m;
        std::string rest = text;
        const std::regex hex_byte("(\\\\x| )([0-9A-F]{2})(?=[ \n\"\\\\])");
        while (std::regex_search(rest, m, hex_byte)) {
            out += m.prefix().str() + m[1].str();
            for (char c : m[2].str())
                out += char(std::tolower(static_cast<unsigned char>(c)));
            rest = m.suffix().str();
        }
        return out + rest;
    };
    ASSERT_NE(lower_hex(manifest), manifest) << "the manifest holds hexadecimal letters to change";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"CR LF", crlf(manifest)},
        {"a byte order mark and CR LF", "\xEF\xBB\xBF" + crlf(manifest)},
        {"lower-case hexadecimal", lower_hex(manifest)},
        {"lower-case hexadecimal and CR LF", crlf(lower_hex(manifest))},
    };
    for (const auto& c : cases) {
        write_bytes(folder.path("x/pack.txt"), text_bytes(c.text));
        std::filesystem::remove(folder.path("again.roz"));
        const RunResult remade = run_rozpack({"--manifest", folder.path("x/pack.txt"), folder.path("again.roz")});
        ASSERT_EQ(remade.exit_code, 0) << c.what << ": " << remade.err;
        EXPECT_EQ(read_bytes(folder.path("again.roz")), foreign_pack()) << c.what;
    }
}

TEST(RozpackManifest, TheManifestReadsAsItsPack)
{
    ScratchFolder folder;
    write_bytes(folder.path("in.roz"), foreign_pack());
    ASSERT_EQ(run_rozpack({"--extract", folder.path("in.roz"), folder.path("x")}).exit_code, 0);
    const std::string manifest = read_text(folder.path("x/pack.txt"));
    for (const std::string line : {
             "author \"テスト \\\"q\\\" \\\\ 0123456789ABCDEFGHI\"\n",
             "reserved 01 02 00 FE 1A\n",
             "000_A.PCM.wav 8bit 16540 \"A.PCM\\x00junk\"\n",
             "001_sixteen_bytes_nm.wav adpcm 8000 \"sixteen_bytes_nm\"\n",
             "002_____.wav 8bit-ems 11025 \"\\xFF\\x83\\x01\\x87\\x90\"\n",  // 87 90 is written 81 E0 too
             "003_音.wav adpcm-ems 22050 \"音\"\n",
             "004_empty.wav 8bit 4000 \"empty\"\n"})
        EXPECT_NE(manifest.find(line), std::string::npos) << line << "in:\n" << manifest;
    EXPECT_EQ(folder.list("x"), (std::vector<std::string>{"000_A.PCM.wav", "001_sixteen_bytes_nm.adpcm",
                                                          "001_sixteen_bytes_nm.wav", "002_____.wav", "003_音.adpcm",
                                                          "003_音.wav", "004_empty.wav", "pack.txt"}));
}

TEST(RozpackManifest, AnEditChangesOnlyThatSample)
{
    ScratchFolder folder;
    const std::vector<uint8_t> original = tone_pack(folder);
    const std::vector<std::vector<uint8_t>> before = record_bytes(original);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(run_rozpack({"--extract", folder.path("t.roz"), folder.path("x")}).exit_code, 0);
    const std::string manifest = read_text(folder.path("x/pack.txt"));

    // A new sound for the 8-bit sample: its record holds the new values, the others stay.
    write_wav(folder.path("x/000_click.wav"), 8000, 1, 8, {7 * 256, -7 * 256});
    ASSERT_EQ(run_rozpack({"--manifest", folder.path("x/pack.txt"), folder.path("a.roz")}).exit_code, 0);
    std::vector<std::vector<uint8_t>> after = record_bytes(read_bytes(folder.path("a.roz")));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(after[0].end() - 2, after[0].end()), (std::vector<uint8_t>{7, 0xF9}));
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);

    // A changed line: the tone's rate and name. Its ADPCM bytes are taken as they were.
    std::string edited = manifest;
    const std::string old_line = "001_tone.wav adpcm 11025 \"tone.wav\"";
    ASSERT_NE(edited.find(old_line), std::string::npos) << edited;
    edited.replace(edited.find(old_line), old_line.size(), "001_tone.wav adpcm 11025 \"TONE.PCM\"");
    write_bytes(folder.path("x/pack.txt"), text_bytes(edited));
    ASSERT_EQ(run_rozpack({"--manifest", folder.path("x/pack.txt"), folder.path("b.roz")}).exit_code, 0);
    after = record_bytes(read_bytes(folder.path("b.roz")));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(std::string(after[1].begin() + 1, after[1].begin() + 9), "TONE.PCM");
    EXPECT_EQ(std::vector<uint8_t>(after[1].begin() + 17, after[1].end()),
              std::vector<uint8_t>(before[1].begin() + 17, before[1].end()));
    EXPECT_EQ(after[2], before[2]);

    // A new sound for an ADPCM sample is encoded afresh: it follows the new sound, and the other
    // ADPCM sample keeps its bytes.
    std::filesystem::remove(folder.path("x/001_tone.wav"));
    std::vector<short> square(2000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = short((i / 50) % 2 ? 60 * 256 : -60 * 256);
    write_wav(folder.path("x/001_tone.wav"), 11025, 1, 8, square);
    ASSERT_EQ(run_rozpack({"--manifest", folder.path("x/pack.txt"), folder.path("c.roz")}).exit_code, 0);
    after = record_bytes(read_bytes(folder.path("c.roz")));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].size(), 23u + 1000u);
    EXPECT_EQ(after[2], before[2]);
    ASSERT_EQ(run_rozpack({"--extract", folder.path("c.roz"), folder.path("y")}).exit_code, 0);
    const Wav8 decoded = read_wav8(folder.path("y/001_TONE.PCM.wav"));
    ASSERT_EQ(decoded.samples.size(), square.size());
    double error = 0;
    for (size_t i = 0; i < square.size(); ++i)
        error += std::abs(decoded.samples[i] - square[i] / 256);
    EXPECT_LT(error / double(square.size()), 6.0);
}

TEST(RozpackManifest, BadManifestsNameTheirLine)
{
    ScratchFolder folder;
    write_wav(folder.path("a.wav"), 8000, 1, 8, {0});
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a.wav pcm 8000 \"a\"\n", "pack.txt:1: the format \"pcm\" is none of"},
        {"# note\n\na.wav 8bit 0 \"a\"\n", "pack.txt:3: the rate \"0\" is not a number from 1 to 65535"},
        {"a.wav 8bit 65536 \"a\"\n", "pack.txt:1: the rate"},
        {"a.wav 8bit 8k \"a\"\n", "pack.txt:1: the rate"},
        {"a.wav 8bit 8000 \"seventeen_bytes_x\"\n", "pack.txt:1: the source name is 17 bytes"},
        {"a.wav 8bit 8000 \"a\\q\"\n", "pack.txt:1: the text \"a\\q\" holds an escape"},
        {"a.wav 8bit 8000 \"a\\x4\"\n", "holds an escape"},
        {"a.wav 8bit 8000 \"open\n", "pack.txt:1: a quoted text has no closing"},
        {"a.wav 8bit 8000 \"😀\"\n", "cannot be written in Shift-JIS"},
        {"a.wav 8bit 8000\n", "pack.txt:1: a sample line is"},
        {"author \"x\"\nauthor \"y\"\na.wav 8bit 8000 \"a\"\n", "pack.txt:2: author is given twice"},
        {"author \"" + std::string(33, 'x') + "\"\n", "pack.txt:1: the author is 33 bytes"},
        {"reserved 01 02\n", "pack.txt:1: reserved takes five bytes"},
        {"reserved 01 02 03 04 0G\n", "\"0G\" is not a byte"},
        {"author \"x\"\n", "names no sample"},
        {"missing.wav 8bit 8000 \"m\"\n", "missing.wav: no such file"},
    };
    for (const Case& c : cases) {
        write_bytes(folder.path("pack.txt"), text_bytes(c.text));
        const RunResult run = run_rozpack({"--manifest", folder.path("pack.txt"), folder.path("t.roz")});
        EXPECT_EQ(run.exit_code, 1) << c.text;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.text << "gave: " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("t.roz")));

    // The manifest and its own files are never the pack's output.
    write_bytes(folder.path("pack.txt"), text_bytes("a.wav 8bit 8000 \"a\"\n"));
    for (const char* output : {"pack.txt", "a.wav"}) {
        const RunResult run = run_rozpack({"--manifest", folder.path("pack.txt"), folder.path(output), "--force"});
        EXPECT_EQ(run.exit_code, 1) << output;
        EXPECT_NE(run.err.find("is also one of the files the pack is made from"), std::string::npos) << run.err;
    }
    EXPECT_EQ(read_text(folder.path("pack.txt")), "a.wav 8bit 8000 \"a\"\n");
    const RunResult made = run_rozpack({"--manifest", folder.path("pack.txt"), folder.path("t.roz")});
    EXPECT_EQ(made.exit_code, 0) << made.err;
}
