// The portable C decoder against the C++ codec, on every test pack, on damaged copies of them,
// and as packshow, the example program built with nothing but the C compiler.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "pc98pack.h"
#include "tests/embed/pack_views.h"
#include "tests/embed/test_packs.h"
#include "tests/platform/temp_dir.h"

namespace embed_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using pc98::test::TempDir;

void expect_same_views(const PackView& cpp, const PackView& c, const std::string& name)
{
    ASSERT_EQ(c.ok, cpp.ok) << name << ": C says \"" << c.why << "\" at " << c.fault << ", C++ says \"" << cpp.why
                            << "\" at " << cpp.fault;
    // A sound pack that fails is refused whole by the C++ parser; a graphics pack keeps the
    // records before its fault in both readers, and both give the fault's offset.
    if (!cpp.ok && cpp.sound)
        return;
    if (!cpp.ok) {
        EXPECT_EQ(c.fault, cpp.fault) << name << ": C says \"" << c.why << "\", C++ says \"" << cpp.why << "\"";
    }
    EXPECT_EQ(c.title, cpp.title) << name;
    ASSERT_EQ(c.records.size(), cpp.records.size()) << name;
    for (size_t i = 0; i < cpp.records.size(); ++i)
        EXPECT_EQ(difference(c.records[i], cpp.records[i]), "") << name << " record " << i;
}

TEST(PortableDecoder, AgreesWithTheCodecOnEveryTestPack)
{
    for (const NamedPack& pack : test_packs()) {
        const PackView cpp = view_with_cpp(pack.bytes);
        ASSERT_TRUE(cpp.ok) << pack.name << ": " << cpp.why << " at " << cpp.fault;
        expect_same_views(cpp, view_with_c(pack.bytes), pack.name);
    }
}

TEST(PortableDecoder, TheTestPacksHoldEveryKindOfRecord)
{
    std::set<std::pair<bool, int>> kinds;
    size_t drawn_somewhere = 0;
    for (const NamedPack& pack : test_packs()) {
        const PackView view = view_with_cpp(pack.bytes);
        for (const RecordView& record : view.records) {
            kinds.insert({view.sound, record.kind});
            drawn_somewhere += std::count(record.drawn.begin(), record.drawn.end(), 1) > 0;
        }
    }
    EXPECT_EQ(kinds.size(), 8u);  // palette, normal, transparent, difference; the four sound formats
    EXPECT_GT(drawn_somewhere, 15u);
}

// Truncated at every place that matters and with bytes changed at random, the packs are
// refused by both readers at the same offset, or read by both alike.
TEST(PortableDecoder, AgreesOnDamagedPacks)
{
    std::mt19937 random(77);
    for (const NamedPack& pack : test_packs()) {
        std::vector<size_t> cuts = {0, 2, 3, 39, 40, 41, 42};
        for (size_t cut = 43; cut < pack.bytes.size(); cut += 1 + random() % 997)
            cuts.push_back(cut);
        cuts.push_back(pack.bytes.size() - 1);
        for (size_t cut : cuts) {
            if (cut >= pack.bytes.size())
                continue;
            const Bytes cut_short(pack.bytes.begin(), pack.bytes.begin() + long(cut));
            expect_same_views(view_with_cpp(cut_short), view_with_c(cut_short),
                              pack.name + " cut at " + std::to_string(cut));
        }
        for (int round = 0; round < 40 && pack.bytes.size() > 40; ++round) {
            Bytes changed = pack.bytes;
            for (int n = 1 + int(random() % 3); n > 0; --n)
                changed[40 + random() % (changed.size() - 40)] = uint8_t(random());
            expect_same_views(view_with_cpp(changed), view_with_c(changed),
                              pack.name + " changed, round " + std::to_string(round));
        }
    }
}

// A stream over the table of colours 32 to 63, then `band0` and four empty bands, in a pack.
Bytes pack_with_stream(const Bytes& band0, const Bytes& after = {0xFF, 0xFF, 0xFF, 0xFF})
{
    Bytes stream;
    for (int j = 0; j < 32; ++j)
        stream.push_back(uint8_t(32 + j));
    stream.insert(stream.end(), band0.begin(), band0.end());
    stream.insert(stream.end(), after.begin(), after.end());
    Bytes pack = {'T', 'O', 'V', 0, 0, 0, 0, 0};
    pack.resize(40, 0);
    pack.insert(pack.end(), {1, 0, 0});
    const size_t data = stream.size() + 2;
    pack.insert(pack.end(), {1, 1, 0, uint8_t(data), uint8_t(data >> 8), 0, 0, 0, 0, 0x7F, 2, 0xDF, 1, 0});
    pack.insert(pack.end(), stream.begin(), stream.end());
    pack.insert(pack.end(), {0, 0});
    return pack;
}

TEST(PortableDecoder, DecodesTheWorkedExampleOfTheFormatsDocument)
{
    const Bytes pack = pack_with_stream(
        {0xFB, 0x95, 0xF2, 0xC8, 0xC9, 0xF5, 0xF9, 0x02, 0xD1, 0x02, 0xF0, 0x41, 0xDC, 0xF4, 0x6C, 0x02, 0xDF, 0xE4,
         0x07, 0x5B, 0xFF});
    const PackView c = view_with_c(pack);
    ASSERT_TRUE(c.ok) << c.why << " at " << c.fault;
    ASSERT_EQ(c.records.size(), 1u);
    const int x = -1;  // not drawn
    const std::vector<int> line0 = {37, 37, 200, 201, 41, x, x, 50, 50, 50, 50, 50, 50, 50, 50, 50, 33, 52, 32, 33};
    const std::vector<int> line1 = {37, 37, 200, 7, 201, 41};
    std::vector<int> expected(640 * 480, x), seen(640 * 480);
    std::copy(line0.begin(), line0.end(), expected.begin());
    std::copy(line1.begin(), line1.end(), expected.begin() + 640);
    for (size_t i = 0; i < seen.size(); ++i)
        seen[i] = c.records[0].drawn[i] ? c.records[0].colours[i] : x;
    EXPECT_EQ(seen, expected);
}

struct RuleBreak {
    const char* name;
    Bytes pack;
    const char* why = nullptr;  // where a slip would still fault at the same place: the reason
};

// Each rule a stream keeps, broken once, in a pack of one image record.
std::vector<RuleBreak> rule_breaks()
{
    Bytes twice = pack_with_stream({});
    twice[60] = twice[59];
    return {
        {"a colour twice in the table", twice},
        {"code 0xFE", pack_with_stream({0xFB, 0x00, 0xFE})},
        {"a copy reading a pixel not drawn", pack_with_stream({0xF5, 0x00, 0x01})},
        {"a copy before the band", pack_with_stream({0xF3, 0xFF, 0x4E})},
        // At pixel 638, 639 back (code 41h) is the pixel before the band.
        {"a copy from the pixel before the band", pack_with_stream({0xF4, 0x7E, 0x02, 0x41}),
         "the copy's source starts before the band"},
        {"a copy word below 553", pack_with_stream({0xFB, 0x00, 0x0C, 0x28, 0x02})},
        {"a copy past the band", pack_with_stream({0xFB, 0x00, 0x0C, 0x00, 0x7D})},
        {"a left form on the first pair", pack_with_stream({0xD0})},
        {"an upper form in the first line", pack_with_stream({0xFB, 0x00, 0xDF})},
        {"a form naming NR of a left-only pair", pack_with_stream({0xF5, 0x00, 0xD1})},
        {"skip short 0", pack_with_stream({0xF3, 0x00})},
        {"skip long odd", pack_with_stream({0xF4, 0x01, 0x02})},
        {"skip long below 512", pack_with_stream({0xF4, 0xFE, 0x01})},
        {"a held nibble that is not 0", pack_with_stream({0xFB, 0x10})},
        {"band 4 past its end", pack_with_stream({}, {0xFF, 0xFF, 0xFF, 0xF4, 0x02, 0xC8})},
        {"a byte between the stream and record_param", pack_with_stream({}, {0xFF, 0xFF, 0xFF, 0xFF, 0x00})},
        {"the stream ends early", pack_with_stream({}, {0xFF, 0xFF, 0xFF})},
    };
}

// Both readers refuse, at the same offset.
TEST(PortableDecoder, RefusesWhatTheCodecRefuses)
{
    for (const RuleBreak& c : rule_breaks()) {
        const PackView cpp = view_with_cpp(c.pack), portable = view_with_c(c.pack);
        EXPECT_FALSE(cpp.ok) << c.name;
        EXPECT_FALSE(portable.ok) << c.name;
        EXPECT_EQ(portable.fault, cpp.fault) << c.name << ": " << portable.why << " / " << cpp.why;
        if (c.why) {
            EXPECT_NE(cpp.why.find(c.why), std::string::npos) << c.name << ": " << cpp.why;
            EXPECT_NE(portable.why.find(c.why), std::string::npos) << c.name << ": " << portable.why;
        }
    }
}

// A pack of one palette record at 43: names_length 1 at 44, palette_offset at 46,
// palette_length at 48, the names' zero at 50, then `bytes` palette bytes.
Bytes pack_with_palette(unsigned offset, unsigned length, size_t bytes)
{
    Bytes pack = {'T', 'O', 'V', 0, 0, 0, 0, 0};
    pack.resize(40, 0);
    pack.insert(pack.end(), {1, 0, 0, 0, 1, 0, uint8_t(offset), uint8_t(offset >> 8), uint8_t(length),
                             uint8_t(length >> 8), 0});
    for (size_t i = 0; i < bytes; ++i)
        pack.push_back(uint8_t(i * 7));
    return pack;
}

// Each header field of a record at the last value a reader takes and at the first it refuses
// (pack_with_stream's image record at 43: kind, names_length at 44, data_length at 46, x1, y1,
// x2, y2 at 48 to 54, the names at 56): both readers read the one alike and refuse the other at
// the field's offset.
TEST(PortableDecoder, BothTakeTheLastValueOfEachRangeAndRefuseTheNext)
{
    auto image = [](size_t at, Bytes bytes) {
        Bytes pack = pack_with_stream({0xFB, 0x00, 0xFF});
        std::copy(bytes.begin(), bytes.end(), pack.begin() + long(at));
        return pack;
    };
    auto names = [](uint8_t kind, Bytes list) {
        Bytes pack = pack_with_stream({0xFB, 0x00, 0xFF});
        pack[43] = kind;
        pack[44] = uint8_t(list.size());
        pack.erase(pack.begin() + 56);
        pack.insert(pack.begin() + 56, list.begin(), list.end());
        return pack;
    };
    const struct {
        const char* what;
        Bytes pack;
        long fault;          // -1: read
        const char* c_says = "";  // the start of the portable decoder's reason
    } cases[] = {
        {"palette_offset 765", pack_with_palette(765, 3, 3), -1},
        {"palette_offset 768", pack_with_palette(768, 3, 3), 46, "a header field is out of its range"},
        {"palette_offset 4", pack_with_palette(4, 3, 3), 46, "a header field is out of its range"},
        {"palette_length 768", pack_with_palette(0, 768, 768), -1},
        {"palette_length 771", pack_with_palette(0, 771, 771), 48, "a header field is out of its range"},
        {"palette_length 5", pack_with_palette(0, 5, 5), 48, "a header field is out of its range"},
        {"palette bytes one short", pack_with_palette(0, 6, 5), 51, "it runs past the end of the file"},
        {"palette_length 0", pack_with_palette(0, 0, 0), -1},
        {"kind 3 with one name list", image(43, {3}), 56, "the names do not end"},
        {"kind 3 with two name lists", names(3, {'a', ';', 0, 0}), -1},
        {"kind 3 with three name lists", names(3, {0, 0, 0}), 58, "the names do not end"},
        {"kind 1 with two name lists", names(1, {'a', ';', 0, 0}), 59, "the names do not end"},
        {"kind 4", image(43, {4}), 43, "a record kind"},
        {"x1 -1", image(48, {0xFF, 0xFF}), 48, "a header field is out of its range"},
        {"y1 -1", image(50, {0xFF, 0xFF}), 48, "a header field is out of its range"},
        {"x2 640", image(52, {0x80, 2}), 48, "a header field is out of its range"},
        {"y2 480", image(54, {0xE0, 1}), 48, "a header field is out of its range"},
        {"x1 past x2", image(48, {0x80, 2}), 48, "a header field is out of its range"},
        {"y1 past y2", image(50, {0xE0, 1}), 48, "a header field is out of its range"},
        {"a rectangle of one pixel at 639, 479", image(48, {0x7F, 2, 0xDF, 1}), -1},
        {"data_length 1", image(46, {1, 0}), 57, "a header field is out of its range"},
        {"data_length 0", image(46, {0, 0}), 57, "a header field is out of its range"},
        {"names_length 0", image(44, {0, 0}), 56, "the names do not end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PackView cpp = view_with_cpp(c.pack), portable = view_with_c(c.pack);
        EXPECT_EQ(cpp.ok, c.fault < 0) << cpp.why << " at " << cpp.fault;
        EXPECT_EQ(portable.ok, c.fault < 0) << portable.why << " at " << portable.fault;
        if (c.fault >= 0) {
            EXPECT_EQ(cpp.fault, uint32_t(c.fault)) << cpp.why;
            EXPECT_EQ(portable.fault, uint32_t(c.fault)) << portable.why;
            EXPECT_EQ(portable.why.rfind(c.c_says, 0), 0u) << portable.why;
        } else {
            expect_same_views(cpp, portable, c.what);
        }
    }
}

// What no reader checks, and so no reader may refuse: both read these packs, and alike.
TEST(PortableDecoder, ReadsWhatTheFormatLeavesUnchecked)
{
    Bytes reserved = pack_with_stream({0xFB, 0x00, 0xFF});
    std::copy_n("\x01\x02\x03\x04\x05", 5, reserved.begin() + 3);
    Bytes title = pack_with_stream({0xFB, 0x00, 0xFF});
    std::fill(title.begin() + 8, title.begin() + 40, 'x');
    title[10] = 0;  // "xx", then bytes up to 39 that are not zero
    Bytes description = pack_with_stream({0xFB, 0x00, 0xFF});
    const Bytes with_zero_inside = {3, 0, 'a', 0, 0};
    description.erase(description.begin() + 40, description.begin() + 43);
    description.insert(description.begin() + 40, with_zero_inside.begin(), with_zero_inside.end());
    Bytes outside = pack_with_stream({0xFB, 0x00, 0xFF});  // pixels 0 and 1, outside (10,10)-(20,20)
    const Bytes rectangle = {10, 0, 10, 0, 20, 0, 20, 0};
    std::copy(rectangle.begin(), rectangle.end(), outside.begin() + 48);

    Bytes sound = {'R', 'O', 'Z', 9, 8, 7, 6, 5};
    const std::string author = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", name = "sixteen-bytes-xy";
    sound.insert(sound.end(), author.begin(), author.end());
    sound.push_back(0);
    sound.insert(sound.end(), name.begin(), name.end());
    sound.insert(sound.end(), {0x40, 0x1F, 2, 0, 0, 0, 0x05, 0xFB});

    const struct {
        const char* what;
        Bytes pack;
        std::string title;
    } cases[] = {
        {"reserved header bytes that are not zero", reserved, ""},
        {"title bytes after its zero", title, "xx"},
        {"a zero byte inside the description", description, ""},
        {"a stream drawing outside its rectangle", outside, ""},
        {"sound: reserved bytes, an author and a source name filling their fields", sound, author},
    };
    for (const auto& c : cases) {
        const PackView cpp = view_with_cpp(c.pack), portable = view_with_c(c.pack);
        ASSERT_TRUE(cpp.ok) << c.what << ": " << cpp.why << " at " << cpp.fault;
        ASSERT_TRUE(portable.ok) << c.what << ": " << portable.why << " at " << portable.fault;
        expect_same_views(cpp, portable, c.what);
        EXPECT_EQ(portable.title, c.title) << c.what;
        ASSERT_EQ(portable.records.size(), 1u) << c.what;
    }
    const PackView drawn_outside = view_with_c(outside);
    EXPECT_EQ(drawn_outside.records[0].drawn[0] + drawn_outside.records[0].drawn[1], 2)
        << "the pixels outside the rectangle are drawn";
    EXPECT_EQ(view_with_c(sound).records[0].source_name, name);
}

TEST(PortableDecoder, AdpcmMatchesTheWorkedValues)
{
    // After a reset: 0x70 gives predictor 2 then 18; 0x00 gives 2 then 4; code 8 gives -2.
    const struct {
        unsigned char byte;
        signed char first, second;
    } cases[] = {{0x70, -3, -19}, {0x00, -3, -5}, {0x08, 1, -1}};
    for (const auto& c : cases) {
        pc98_adpcm state;
        pc98_adpcm_reset(&state);
        signed char out[2];
        pc98_adpcm_decode(&state, &c.byte, 1, out);
        EXPECT_EQ(out[0], c.first) << int(c.byte);
        EXPECT_EQ(out[1], c.second) << int(c.byte);
    }
    // Saturation: a long run of code 7 holds the step index at 48 and the predictor at 127.
    pc98_adpcm state;
    pc98_adpcm_reset(&state);
    std::vector<unsigned char> up(40, 0x77);
    std::vector<signed char> out(80);
    pc98_adpcm_decode(&state, up.data(), unsigned(up.size()), out.data());
    EXPECT_EQ(state.step_index, 48u);
    EXPECT_EQ(out.back(), -128);
}

// ---- packshow, built by the C compiler alone ----

struct ProgramRun {
    int exit_code = -1;
    std::string err;
};

// Runs `command` in the shell, its standard error kept in `folder`.
ProgramRun run(const std::string& command, const TempDir& folder)
{
    const int status = std::system((command + " > /dev/null 2> '" + folder / "err.txt" + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.read("err.txt")};
}

// A binary PGM of 640 x 480 as the header packshow writes and its pixels.
Bytes pgm_pixels(const std::string& path)
{
    const std::string header = "P5\n640 480\n255\n";
    Bytes file = read_file(path);
    if (file.size() != header.size() + 640 * 480 || !std::equal(header.begin(), header.end(), file.begin()))
        return {};
    return Bytes(file.begin() + long(header.size()), file.end());
}

// How a program writes an image record: packshow as two PGMs, the independent reader as one
// file of colour numbers followed by drawn marks.
enum class ImageOutput { two_pgms, colours_then_marks };

// Runs `program` on every test pack: listing (packshow only) and every image and sound record.
void expect_program_agrees(const fs::path& program, ImageOutput image_output)
{
    TempDir scratch;
    const std::string tool = "'" + program.string() + "'";
    for (const NamedPack& pack : test_packs()) {
        const std::string file = scratch / "pack";
        write_file(file, pack.bytes);
        const PackView cpp = view_with_cpp(pack.bytes);
        if (image_output == ImageOutput::two_pgms) {
            const ProgramRun list = run(tool + " " + file, scratch);
            EXPECT_EQ(list.exit_code, 0) << pack.name << ": " << list.err;
        }
        for (size_t n = 0; n < cpp.records.size(); ++n) {
            const RecordView& want = cpp.records[n];
            if (!want.palette.empty())
                continue;
            RecordView got = want;
            const std::string at = pack.name + " record " + std::to_string(n);
            const std::string out = scratch / "out", mask = scratch / "mask";
            const bool image = !want.colours.empty();
            const bool pgms = image && image_output == ImageOutput::two_pgms;
            const ProgramRun r =
                run(tool + " " + file + " " + std::to_string(n) + " " + out + (pgms ? " " + mask : ""), scratch);
            ASSERT_EQ(r.exit_code, 0) << at << ": " << r.err;
            if (pgms) {
                got.colours = pgm_pixels(out);
                got.drawn = pgm_pixels(mask);
                for (uint8_t& d : got.drawn)
                    d = d == 255 ? 1 : d == 0 ? 0 : 2;
            } else if (image) {
                const Bytes both = read_file(out);
                const long half = 640 * 480;
                got.colours.assign(both.begin(), both.begin() + std::min<long>(half, long(both.size())));
                got.drawn.assign(both.begin() + std::min<long>(half, long(both.size())), both.end());
            } else {
                const Bytes raw = read_file(out);
                got.samples.assign(raw.begin(), raw.end());
            }
            EXPECT_EQ(difference(got, want), "") << at;
        }
    }
}

TEST(Packshow, BuiltWithTheCCompilerAloneAgreesWithTheCodec)
{
    expect_program_agrees(PACKSHOW_DIR "/packshow", ImageOutput::two_pgms);
}

TEST(Packshow, BuiltFor32BitsAgreesWithTheCodec)
{
    if (!fs::exists(PACKSHOW_DIR "/packshow32"))
        GTEST_SKIP() << "the C compiler here builds no 32-bit programs (-m32)";
    expect_program_agrees(PACKSHOW_DIR "/packshow32", ImageOutput::two_pgms);
}

#ifdef REFERENCE_PROGRAM
// A second reader, written from docs/formats.md alone, apart from this code.
TEST(IndependentReader, AgreesWithTheCodecOnEveryTestPack)
{
    expect_program_agrees(REFERENCE_PROGRAM, ImageOutput::colours_then_marks);
    TempDir scratch;
    for (const RuleBreak& c : rule_breaks()) {
        const std::string file = scratch / "pack";
        write_file(file, c.pack);
        const ProgramRun r = run("'" REFERENCE_PROGRAM "' " + file + " 0 " + scratch / "out", scratch);
        EXPECT_EQ(r.exit_code, 1) << c.name;
        EXPECT_FALSE(r.err.empty()) << c.name;
    }
}
#endif

TEST(Packshow, RefusesMalformedPacksWithAMessage)
{
    TempDir scratch;
    const std::string tool = "'" PACKSHOW_DIR "/packshow'";
    const Bytes example = example_pack().bytes;
    Bytes bad_kind = example;
    bad_kind[42 + (example[40] | example[41] << 8)] = 4;  // the first record's kind
    Bytes cut_short(example.begin(), example.end() - 1);
    const struct {
        const char* name;
        Bytes pack;
        std::string arguments;
    } cases[] = {
        {"not a pack", Bytes{'M', 'A', 'G', 0}, ""},
        {"record kind 4", bad_kind, ""},
        {"cut short", cut_short, ""},
        {"a stream breaking a rule", pack_with_stream({0xD0}), " 0 out mask"},
        {"no such record", example, " 10 out mask"},
        {"a palette record asked for as a picture", example, " 0 out mask"},
        {"a picture asked for as sound", example, " 1 out"},
    };
    for (const auto& c : cases) {
        const std::string file = scratch / "pack";
        write_file(file, c.pack);
        const ProgramRun r = run("cd '" + scratch.path() + "' && " + tool + " " + file + c.arguments, scratch);
        EXPECT_EQ(r.exit_code, 1) << c.name;
        EXPECT_NE(r.err.find("packshow: "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(scratch / "out")) << c.name;
    }
}

} // namespace
} // namespace embed_test
