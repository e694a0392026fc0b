// MAG and Pi pictures through the whole tool chain: a build script naming them builds its pack
// with the real tov and picvu; tovdump --mag writes its image records back as MAG pictures that
// picvu draws to the same colour numbers; and a reader written apart from picvu's, from the
// formats' public descriptions, agrees with picvu on every one of these files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "codec/stream_reader.h"
#include "tests/pictures/mag_pi_expected.h"
#include "tests/pictures/picture_fixtures.h"
#include "pictures/decode.h"
#include "pictures/mag_writer.h"
#include "pictures/pi_writer.h"
#include "tools/tovdump/pack_reader.h"

using namespace pictures_test;

namespace {

constexpr int W = 640, H = 480;
using Screen = std::vector<int>;

uint8_t backdrop(int x, int y) { return uint8_t((x / 16 + (y / 8) * 3) % 256); }
uint8_t sixteen(int x, int y) { return uint8_t((x / 4 + y / 3) % 16); }

Screen cleared(const Screen& drawn)
{
    Screen s = drawn;
    for (int& v : s)
        v = v < 0 ? 0 : v;
    return s;
}

const Drawn& drawn_case(const std::string& file)
{
    for (const Drawn& d : drawn_cases)
        if (d.file == file)
            return d;
    throw std::runtime_error(file);
}

// Builds the pack once, of hand-made MAG and Pi pictures and two large PNGs, and writes its
// image records once as MAG pictures into mag/ with the real tovdump.
class MagPiPack : public testing::Test {
protected:
    static inline std::unique_ptr<ScratchFolder> folder;
    static inline std::vector<uint8_t> pack_file;
    static inline std::string build_log;
    static inline std::string mag_folder;
    static inline int tovdump_mag_status = -1;

    static void SetUpTestSuite()
    {
        folder = std::make_unique<ScratchFolder>();
        for (auto [from, to] : {std::pair{"mag16_offset.mag", "offset.mag"}, {"mag256_copies.mag", "copies.mag"},
                                {"mag16_200line.mag", "lines.mag"}, {"pi16_codes.pi", "codes.pi"}})
            std::filesystem::copy_file(mag_pi_folder + "/" + from, folder->file(to));
        write_file(folder->file("back.png"),
                   pictures::encode_png_indexed({W, H, 8, numbers(W, H, backdrop), distinct_palette(256), {}, false}));
        write_file(folder->file("four.png"),
                   pictures::encode_png_indexed({W, 400, 4, numbers(W, 400, sixteen), distinct_palette(16), {}, false}));
        write_text(folder->file("t.mak"),
                   "TOV PC-98 pictures\r\nout.tov\r\nPC-98 art\r\n.\r\n"
                   "pal0 16 codes.pi;\r\n"
                   "norm0,0,39,15: offset.mag;\r\n"
                   "norm0,0,15,17: copies.mag;\r\n"
                   "pal0 256 copies.mag;\r\n"
                   "clear0 0,0,7,6: codes.pi;\r\n"
                   "norm0,0,39,15: lines.mag:offset.mag;\r\n"
                   "norm0,0,639,479: back.png;\r\n"
                   "norm0,0,639,399: four.png;\r\n"
                   "end\r\n");
        const ToolRun build = run_tov(folder->path(), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "t.mak");
        build_log = "exit " + std::to_string(build.exit_code) + ": " + build.err;
        pack_file = read_file(folder->file("out.tov"));
        mag_folder = folder->file("mag");
        tovdump_mag_status = run_command("'" PICTURES_BIN_DIR "/tovdump' '" + folder->file("out.tov") + "' --mag '" +
                                         mag_folder + "' > /dev/null");
    }
    static void TearDownTestSuite() { folder.reset(); }

    tovdump::GraphicsPack pack()
    {
        tovdump::PackReadResult read = tovdump::read_pack(pack_file);
        EXPECT_TRUE(read.ok) << build_log << read.error;
        return read.pack;
    }
};

// The numbers a record draws (-1 where it draws nothing).
Screen record_screen(const tovdump::PackRecord& record)
{
    std::vector<uint8_t> numbers(W * H, 0), drawn(W * H, 0);
    codec::StreamReadResult read = codec::read_stream(record.stream, numbers.data(), drawn.data());
    EXPECT_TRUE(read.ok) << read.error;
    Screen s(W * H, -1);
    for (int i = 0; i < W * H; ++i)
        if (drawn[i])
            s[i] = numbers[i];
    return s;
}

// `picture` inside the rectangle, nothing outside: how tov records a capture of it.
Screen captured(const Screen& picture, int x2, int y2, bool zero_transparent = false)
{
    Screen s(W * H, -1);
    for (int y = 0; y <= y2; ++y)
        for (int x = 0; x <= x2; ++x)
            if (!zero_transparent || picture[y * W + x] != 0)
                s[y * W + x] = picture[y * W + x];
    return s;
}

void expect_palette_record(const tovdump::PackRecord& record, const Drawn& d)
{
    ASSERT_EQ(record.kind, tovdump::RecordKind::palette);
    std::vector<uint8_t> want;
    for (int i = 0; i < d.entries; ++i) {
        Rgb8 c = d.palette(i);
        want.insert(want.end(), {uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue)});
    }
    EXPECT_EQ(record.palette_bytes, want);
}

TEST_F(MagPiPack, ABuildScriptNamingMagAndPiPicturesBuildsItsPack)
{
    tovdump::GraphicsPack p = pack();
    ASSERT_EQ(p.records.size(), 8u) << build_log;
    const Screen offset = cleared(expected_screen(drawn_case("mag16_offset.mag")));
    const Screen codes = cleared(expected_screen(drawn_case("pi16_codes.pi")));
    Screen composite = cleared(expected_screen(drawn_case("mag16_200line.mag")));
    for (int i = 0; i < W * H; ++i)
        if (offset[i] != 0)
            composite[i] = offset[i];  // drawn with -t: its colour 0 left alone

    expect_palette_record(p.records[0], drawn_case("pi16_codes.pi"));
    EXPECT_EQ(record_screen(p.records[1]), captured(offset, 39, 15));
    EXPECT_EQ(record_screen(p.records[2]), captured(cleared(expected_screen(drawn_case("mag256_copies.mag"))), 15, 17));
    expect_palette_record(p.records[3], drawn_case("mag256_copies.mag"));
    EXPECT_EQ(record_screen(p.records[4]), captured(codes, 7, 6, true));
    EXPECT_EQ(record_screen(p.records[5]), captured(composite, 39, 15));
}

// Each image record as a MAG picture, drawn back by picvu.
TEST_F(MagPiPack, TovdumpMagWritesRecordsThatPicvuDrawsToTheSameNumbers)
{
    tovdump::GraphicsPack p = pack();
    ASSERT_EQ(tovdump_mag_status, 0);
    const std::string& out = mag_folder;
    std::array<std::array<uint8_t, 3>, 256> in_force;
    for (int i = 0; i < 256; ++i)
        in_force[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    // DOS 8.3 names: the record's number and the first letter of its kind.
    const std::map<size_t, std::string> names = {{1, "001n.mag"}, {2, "002n.mag"}, {4, "004t.mag"},
                                                 {5, "005n.mag"}, {6, "006n.mag"}, {7, "007n.mag"}};
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        written.insert(entry.path().filename().string());
    std::set<std::string> want_names;
    for (const auto& [n, file] : names)
        want_names.insert(file);
    EXPECT_EQ(written, want_names);
    int images = 0;
    for (size_t n = 0; n < p.records.size(); ++n) {
        const tovdump::PackRecord& record = p.records[n];
        if (record.kind == tovdump::RecordKind::palette) {
            for (size_t j = 0; j < record.palette_bytes.size() / 3; ++j)
                for (int k = 0; k < 3; ++k)
                    in_force[(record.palette_offset / 3 + j) % 256][k] = record.palette_bytes[3 * j + k];
            continue;
        }
        ++images;
        ASSERT_TRUE(names.count(n)) << "record " << n;
        const std::string name = "/" + names.at(n);
        SCOPED_TRACE(name);
        std::string screen_path = folder->file("screen-" + std::to_string(n));
        std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(screen_path);
        PicvuRun run = run_picvu(screen_path, {out + name});
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

        Screen want = record_screen(record);
        const codec::ScreenRect& r = record.rect;
        int wrong = 0, largest = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool inside = x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
                int number = inside ? std::max(want[y * W + x], 0) : 0;
                largest = std::max(largest, number);
                wrong += screen->vram()[y * W + x] != number;
            }
        EXPECT_EQ(wrong, 0);
        int entries = largest < 16 ? 16 : 256;
        pictures::DecodeResult decoded = pictures::decode_picture(read_file(out + name));
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(int(decoded.picture.palette.size()), entries);
        EXPECT_NE(decoded.picture.text.find("PC-98 art"), std::string::npos);
        for (int i = 0; i < entries; ++i) {
            auto level = [&](uint8_t v) { return entries == 16 ? (v + 8) / 17 * 17 : v; };  // the nearest level
            pc98::PaletteEntry got = screen->palette()[i];
            EXPECT_TRUE(got.red == level(in_force[i][0]) && got.green == level(in_force[i][1]) &&
                        got.blue == level(in_force[i][2]))
                << "entry " << i;
        }
    }
    EXPECT_EQ(images, 6);
}

// The MAG pictures tovdump writes are named by a build script as DOS shows them (upper case) and
// build the same image records again.
TEST_F(MagPiPack, ABuildScriptNamingTheMagPicturesTovdumpWritesBuildsTheSameRecords)
{
    tovdump::GraphicsPack p = pack();
    ASSERT_EQ(tovdump_mag_status, 0);
    // Built in a copy, so that mag/ holds tovdump's pictures alone for the other tests.
    std::string out = folder->file("again");
    std::filesystem::copy(mag_folder, out, std::filesystem::copy_options::recursive);
    std::string script = "TOV again\r\nagain.tov\r\nPC-98 art again\r\n.\r\n";
    std::vector<size_t> images;
    for (size_t n = 0; n < p.records.size(); ++n) {
        const tovdump::PackRecord& record = p.records[n];
        if (record.kind == tovdump::RecordKind::palette)
            continue;
        const codec::ScreenRect& r = record.rect;
        char line[96];
        std::snprintf(line, sizeof line, "%s%d,%d,%d,%d: %03zu%c.MAG;\r\n",
                      record.kind == tovdump::RecordKind::transparent ? "clear0 " : "norm", r.x1, r.y1, r.x2, r.y2, n,
                      record.kind == tovdump::RecordKind::transparent ? 'T' : 'N');
        script += line;
        images.push_back(n);
    }
    script += "end\r\n";
    write_text(out + "/again.mak", script);
    const ToolRun build = run_tov(out, PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "again.mak");
    ASSERT_EQ(build.exit_code, 0) << build.err;
    tovdump::PackReadResult again = tovdump::read_pack(read_file(out + "/again.tov"));
    ASSERT_TRUE(again.ok) << again.error;
    ASSERT_EQ(again.pack.records.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(images[i]));
        EXPECT_EQ(again.pack.records[i].kind, p.records[images[i]].kind);
        EXPECT_TRUE(record_screen(again.pack.records[i]) == record_screen(p.records[images[i]]));
    }
}

// ---------------------------------------------------------------------------------------------
// The independent reader: OUT = 2-byte entry count, 768 palette bytes, 640 x 480 colour numbers,
// 640 x 480 drawn flags; exit 1 on a malformed file.

void expect_reference_agrees(const std::string& path)
{
    SCOPED_TRACE(path);
    ScratchFolder scratch;
    int status = run_command("'" REFERENCE_READER "' '" + path + "' '" + scratch.file("out") + "' 2> /dev/null");
    pictures::DecodeResult ours = pictures::decode_picture(read_file(path));
    if (!ours) {
        EXPECT_EQ(status, 1) << "picvu refuses it: " << ours.error;
        return;
    }
    ASSERT_EQ(status, 0) << "picvu reads it";
    std::vector<uint8_t> ref = read_file(scratch.file("out"));
    ASSERT_EQ(ref.size(), 2u + 768 + 2 * W * H);
    size_t entries = ref[0] | ref[1] << 8;
    EXPECT_EQ(entries, ours.picture.palette.size());
    for (size_t i = 0; i < 256; ++i) {
        pictures::Rgb want = i < ours.picture.palette.size() ? ours.picture.palette[i] : pictures::Rgb{};
        EXPECT_TRUE(ref[2 + 3 * i] == want.red && ref[3 + 3 * i] == want.green && ref[4 + 3 * i] == want.blue)
            << "entry " << i;
    }
    const uint8_t* numbers = &ref[2 + 768];
    const uint8_t* drawn = numbers + W * H;
    // A picture placed wholly off the screen, where the reader draws nothing, picvu refuses.
    PicvuRun run = run_picvu(scratch.file("screen"), {path});
    if (ours.picture.outside_screen()) {
        EXPECT_EQ(run.exit_code, 1) << run.stderr_text;
        EXPECT_EQ(std::count(drawn, drawn + W * H, 0), W * H);
        return;
    }
    // The numbers as picvu draws them; the dots it draws with -t are those the reader draws,
    // but for colour 0.
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(scratch.file("screen"));
    int wrong_number = 0, wrong_drawn = 0;
    const pictures::Picture& picture = ours.picture;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int i = y * W + x;
            wrong_number += screen->vram()[i] != numbers[i];
            bool covered = x < picture.width && y < picture.height && picture.is_opaque(size_t(y) * picture.width + x);
            wrong_drawn += covered != (drawn[i] && numbers[i] != 0);
        }
    EXPECT_EQ(wrong_number, 0);
    EXPECT_EQ(wrong_drawn, 0);
}

TEST(MagPiReference, AgreesOnEveryHandMadePicture)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mag_pi_folder))
        if (entry.path().extension() == ".mag" || entry.path().extension() == ".pi") {
            expect_reference_agrees(entry.path().string());
            ++files;
        }
    EXPECT_GE(files, 10);
}

TEST_F(MagPiPack, ReferenceAgreesOnEveryPictureTovdumpWrites)
{
    ASSERT_EQ(tovdump_mag_status, 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mag_folder)) {
        expect_reference_agrees(entry.path().string());
        ++files;
    }
    EXPECT_EQ(files, 6);
}

// The screen the independent reader draws for a file: -1 where it draws nothing.
Screen reference_screen(const std::string& path)
{
    ScratchFolder scratch;
    EXPECT_EQ(run_command("'" REFERENCE_READER "' '" + path + "' '" + scratch.file("out") + "'"), 0);
    std::vector<uint8_t> ref = read_file(scratch.file("out"));
    Screen s(W * H, -1);
    if (ref.size() == 2u + 768 + 2 * W * H)
        for (int i = 0; i < W * H; ++i)
            if (ref[2 + 768 + W * H + i])
                s[i] = ref[2 + 768 + i];
    return s;
}

// The bundled script examples/pc98.mak, built from a copy of the examples folder: each record
// as the independent reader draws its pictures.
TEST(MagPiExample, TheBundledPc98ScriptBuildsItsPack)
{
    ScratchFolder scratch;
    std::filesystem::copy(SOURCE_DIR "/examples", scratch.path(), std::filesystem::copy_options::recursive);
    const ToolRun build = run_tov(scratch.file("pictures"), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "../pc98.mak");
    ASSERT_EQ(build.exit_code, 0) << build.err;
    tovdump::PackReadResult read = tovdump::read_pack(read_file(scratch.file("pc98.tov")));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.pack.records.size(), 4u);
    Screen title = cleared(reference_screen(scratch.file("pictures/title.pi")));
    Screen window = reference_screen(scratch.file("pictures/window.mag"));
    Screen both = title;
    for (int i = 0; i < W * H; ++i)
        if (window[i] > 0)
            both[i] = window[i];
    EXPECT_EQ(record_screen(read.pack.records[1]), captured(title, 639, 399));
    EXPECT_EQ(record_screen(read.pack.records[2]), captured(both, 639, 479));
    Screen alone(W * H, -1);
    for (int i = 0; i < W * H; ++i)
        if (window[i] > 0)
            alone[i] = window[i];
    EXPECT_EQ(record_screen(read.pack.records[3]), alone);
}

// Pictures from our own writers: Pi of odd widths, lines that wrap into the next, long runs
// and noise; MAG rectangles whose edges fall inside a flag byte's dots (8 in 16 colours, 4 in
// 256) and on them; 16 and 256 colours. Drawn to their numbers at their place, and read the
// same by the other reader.
TEST(MagPiReference, AgreesOnPicturesOfManyShapes)
{
    ScratchFolder scratch;
    const struct {
        const char* format;
        int x, y, width, height, colours;
    } shapes[] = {{"pi", 0, 0, 1, 6, 16},      {"pi", 0, 0, 2, 1, 16},     {"pi", 0, 0, 3, 5, 16},
                  {"pi", 0, 0, 7, 9, 256},     {"pi", 0, 0, 33, 20, 16},   {"pi", 0, 0, 640, 30, 256},
                  {"pi", 0, 0, 700, 490, 16},  {"mag", 3, 2, 8, 4, 16},   {"mag", 8, 0, 8, 3, 16},
                  {"mag", 5, 1, 1, 1, 16},     {"mag", 1, 5, 5, 2, 256},   {"mag", 4, 0, 4, 3, 256},
                  {"mag", 13, 3, 22, 5, 256}};
    uint32_t noise = 1;
    for (const auto& shape : shapes) {
        std::string name = std::string(shape.format) + "_" + std::to_string(shape.x) + "_" + std::to_string(shape.width);
        SCOPED_TRACE(name);
        std::vector<uint8_t> dots = numbers(shape.width, shape.height, [&](int x, int y) {
            noise = noise * 1103515245 + 12345;
            int band = (x / 5 + y / 3) % shape.colours;
            return (noise >> 16) % 7 == 0 ? int(noise >> 8) % shape.colours : band;
        });
        std::vector<pictures::Rgb> palette;
        for (int i = 0; i < shape.colours; ++i)
            palette.push_back({uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 7)});
        std::string path = scratch.file(name + "." + shape.format);
        if (std::string(shape.format) == "pi") {
            write_file(path, pictures::encode_pi(shape.width, shape.height, dots, palette, "shapes"));
        } else {
            pictures::MagPicture mag{shape.x, shape.y, shape.x + shape.width - 1, shape.y + shape.height - 1, dots,
                                     shape.colours == 256};
            for (int i = 0; i < shape.colours; ++i)
                mag.palette[i] = {palette[i].red, palette[i].green, palette[i].blue};
            write_file(path, pictures::encode_mag(mag));
        }
        pictures::DecodeResult decoded = pictures::decode_picture(read_file(path));
        ASSERT_TRUE(decoded) << decoded.error;
        const pictures::Picture& p = decoded.picture;
        EXPECT_EQ(p.left, shape.x);
        EXPECT_EQ(p.top, shape.y);
        int wrong = 0;
        for (int y = 0; y < shape.height && shape.y + y < p.height; ++y)
            for (int x = 0; x < shape.width && shape.x + x < p.width; ++x)
                wrong += p.pixels[size_t(shape.y + y) * p.width + shape.x + x] != dots[size_t(y) * shape.width + x];
        EXPECT_EQ(wrong, 0);
        expect_reference_agrees(path);
    }
}

} // namespace
