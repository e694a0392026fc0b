// tovdump's views of a pack: indexed, cropped and composite pictures, a fixed palette, the
// palette-coverage notes and the contact sheet, on a small pack built by hand.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "tests/pictures/pack_bytes.h"
#include "tests/pictures/picture_fixtures.h"
#include "pictures/decode.h"
#include "pictures/png_writer.h"

using namespace pictures_test;
using std::string_literals::operator""s;

namespace {

using Bytes = std::vector<uint8_t>;

// 0: normal, before any palette: (100,50) colour 5, (101,50) colour 7.
// 1: palette: entries 5 and 6 red and green.
// 2: transparent: (11,10) colour 6, (12,10) colour 9.
// 3: normal: line 0 from x 0 to 255 in colours 0 to 255, (256,0) colour 7; 257 on not drawn.
Bytes views_pack()
{
    Bytes all_colours;
    for (int k = 0; k < 128; ++k)
        all_colours.insert(all_colours.end(), {0xF2, uint8_t(2 * k), uint8_t(2 * k + 1)});
    all_colours.insert(all_colours.end(), {0xF7, 0x07});
    PackBytes p;
    p.header("views").description("");
    p.image_record(1, "a;\0"s, 0, 0, 639, 479, stream_of({0xF4, 0x64, 0x7D, 0xF2, 0x05, 0x07}), 0);
    p.palette_record("p;\0"s, 15, {200, 0, 0, 0, 200, 0});
    p.image_record(2, "b;\0"s, 10, 10, 20, 20, stream_of({0xF4, 0x0A, 0x19, 0xFA, 0x06, 0xF7, 0x09}), 0);
    p.image_record(1, "c;\0"s, 0, 0, 639, 0, stream_of(all_colours), 0);
    return p.bytes;
}

// A PNG as libpng's reader gives it: one byte per pixel (colour numbers of an indexed picture,
// or RGBA bytes), the tRNS alphas and the oFFs position.
struct ReadPng {
    int width = 0, height = 0, channels = 0;
    Bytes pixels;
    Bytes alphas;
    std::optional<std::pair<int, int>> offset;
    bool indexed() const { return channels == 1; }
    int at(int x, int y, int channel = 0) const { return pixels[(size_t(y) * width + x) * channels + channel]; }
};

std::optional<ReadPng> read_png(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadPng result;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return std::nullopt;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
    result.width = int(png_get_image_width(png, info));
    result.height = int(png_get_image_height(png, info));
    result.channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < result.height; ++y)
        result.pixels.insert(result.pixels.end(), rows[y], rows[y] + size_t(result.width) * result.channels);
    png_bytep alphas = nullptr;
    int alpha_count = 0;
    if (png_get_tRNS(png, info, &alphas, &alpha_count, nullptr))
        result.alphas.assign(alphas, alphas + alpha_count);
    png_int_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_oFFs(png, info, &x, &y, &unit))
        result.offset = std::pair<int, int>{x, y};
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

std::vector<std::string> files_in(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TovdumpViews, PngOptionsWriteWhatTheySay)
{
    using Check = std::function<void(const ReadPng&)>;
    auto rgba_at = [](int x, int y, std::vector<int> rgba) {
        return Check([=](const ReadPng& png) {
            ASSERT_FALSE(png.indexed());
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(png.at(x, y, k), rgba[k]) << "(" << x << "," << y << ") channel " << k;
        });
    };
    auto size_and_place = [](int w, int h, std::optional<std::pair<int, int>> offset) {
        return Check([=](const ReadPng& png) {
            EXPECT_EQ(png.width, w);
            EXPECT_EQ(png.height, h);
            EXPECT_EQ(png.offset, offset);
        });
    };
    auto numbers = [](int y, std::vector<int> row, Bytes alphas) {  // the first pixels of line y
        return Check([=](const ReadPng& png) {
            ASSERT_TRUE(png.indexed());
            for (size_t x = 0; x < row.size(); ++x)
                EXPECT_EQ(png.at(int(x), y), row[x]) << "x " << x;
            EXPECT_EQ(png.alphas, alphas);
        });
    };
    auto at_line_50 = [](std::vector<int> from_100) {
        return Check([=](const ReadPng& png) {
            for (size_t i = 0; i < from_100.size(); ++i)
                EXPECT_EQ(png.at(100 + int(i), 50), from_100[i]);
        });
    };
    std::vector<int> line0(258);
    for (int x = 0; x < 256; ++x)
        line0[x] = x;
    line0[256] = 7, line0[257] = 0;
    std::vector<int> mask0(258, 1);
    mask0[257] = 0;

    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> files;  // every file written, beside the palette swatch
        std::map<std::string, std::vector<Check>> checks;
    };
    const std::vector<Case> cases = {
        {{},
         {"000-normal.png", "002-transparent.png", "003-normal.png"},
         {{"000-normal.png", {size_and_place(640, 480, std::nullopt), rgba_at(100, 50, {5, 5, 5, 255}),
                              rgba_at(101, 50, {7, 7, 7, 255}), rgba_at(102, 50, {0, 0, 0, 0})}},
          {"002-transparent.png", {rgba_at(11, 10, {0, 200, 0, 255}), rgba_at(12, 10, {9, 9, 9, 255}),
                                   rgba_at(10, 10, {0, 0, 0, 0})}}}},
        {{"--palette", "1"},
         {"000-normal.png", "002-transparent.png", "003-normal.png"},
         {{"000-normal.png", {rgba_at(100, 50, {200, 0, 0, 255}), rgba_at(101, 50, {7, 7, 7, 255})}}}},
        {{"--crop"},
         {"000-normal+100+50.png", "002-transparent+11+10.png", "003-normal+0+0.png"},
         {{"000-normal+100+50.png", {size_and_place(2, 1, {{100, 50}}), rgba_at(0, 0, {5, 5, 5, 255})}},
          {"002-transparent+11+10.png", {size_and_place(2, 1, {{11, 10}}), rgba_at(1, 0, {9, 9, 9, 255})}},
          {"003-normal+0+0.png", {size_and_place(257, 1, {{0, 0}})}}}},
        // Undrawn pixels take the lowest free entry, transparent through tRNS; a record that
        // uses all 256 entries gets a mask beside it instead.
        {{"--indexed"},
         {"000-normal.png", "002-transparent.png", "003-normal-mask.png", "003-normal.png"},
         {{"000-normal.png", {size_and_place(640, 480, std::nullopt), numbers(0, {0, 0}, {0}), at_line_50({5, 7, 0})}},
          {"002-transparent.png", {numbers(10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 9, 0}, {0})}},
          {"003-normal.png", {numbers(0, line0, {})}},
          {"003-normal-mask.png", {size_and_place(640, 480, std::nullopt), numbers(0, mask0, {}), numbers(1, {0}, {})}}}},
        {{"--indexed", "--crop"},
         {"000-normal+100+50.png", "002-transparent+11+10.png", "003-normal+0+0.png"},
         {{"002-transparent+11+10.png", {size_and_place(2, 1, {{11, 10}}), numbers(0, {6, 9}, {})}},
          {"003-normal+0+0.png", {numbers(0, std::vector<int>(line0.begin(), line0.begin() + 257), {})}}}},
        // The screen after each image record, drawn over the ones before.
        {{"--composite", "--crop"},
         {"000-normal+100+50.png", "000-screen+100+50.png", "002-screen+11+10.png", "002-transparent+11+10.png",
          "003-normal+0+0.png", "003-screen+0+0.png"},
         {{"002-screen+11+10.png", {size_and_place(91, 41, {{11, 10}}), rgba_at(0, 0, {0, 200, 0, 255}),
                                    rgba_at(89, 40, {200, 0, 0, 255}), rgba_at(2, 0, {0, 0, 0, 0})}},
          {"003-screen+0+0.png", {size_and_place(257, 51, {{0, 0}}), rgba_at(100, 50, {200, 0, 0, 255}),
                                  rgba_at(5, 0, {200, 0, 0, 255})}}}},
    };
    ScratchFolder folder;
    write_file(folder.file("p.tov"), views_pack());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string directory = folder.file("out" + std::to_string(i));
        std::vector<std::string> arguments = {folder.file("p.tov"), "--png", directory};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const TovdumpRun run = run_tovdump(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::vector<std::string> expected = c.files;
        expected.push_back("001-palette.png");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(directory), expected) << c.options.size();
        for (const auto& [name, checks] : c.checks) {
            SCOPED_TRACE(name + " with option set " + std::to_string(i));
            const std::optional<ReadPng> png = read_png(directory + "/" + name);
            ASSERT_TRUE(png);
            for (const Check& check : checks)
                check(*png);
        }
    }
}

std::vector<std::string> note_lines(const std::string& out)
{
    std::vector<std::string> notes;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (line.starts_with("record ") || line.starts_with("  note: "))
            notes.push_back(line.starts_with("record ") ? line.substr(0, line.find(' ', 7)) : line);
    }
    return notes;
}

// A palette record for entries 255 and 0 (palette_offset 765, wrapping), then two records of
// two pixels at (100,50) and (101,50): colours 0 and 1, then 16 and 15. The listing notes the
// numbers the palette leaves unset; with --indexed the undrawn pixels take the lowest entry
// neither uses (2, then 0), alone transparent; with --mag a record is a 16-colour MAG while its
// numbers stay below 16, else a 256-colour one.
TEST(TovdumpViews, TheNotesTheFreeEntryAndTheMagColoursFollowTheNumbersUsed)
{
    PackBytes p;
    p.header("free").description("");
    p.palette_record("p;\0"s, 765, {1, 2, 3, 4, 5, 6});
    p.image_record(1, "a;\0"s, 0, 0, 639, 479, stream_of({0xF4, 0x64, 0x7D, 0xF2, 0x00, 0x01}), 0);
    p.image_record(1, "b;\0"s, 0, 0, 639, 479, stream_of({0xF4, 0x64, 0x7D, 0xF2, 0x10, 0x0F}), 0);
    ScratchFolder folder;
    write_file(folder.file("p.tov"), p.bytes);
    const TovdumpRun run = run_tovdump({folder.file("p.tov"), "--png", folder.file("png"), "--indexed", "--mag",
                                        folder.file("mag")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("entries 255-0"), std::string::npos) << run.out;
    const std::vector<std::string> notes = {
        "record 0", "record 1",
        "  note: 1 of the 2 colour numbers it draws is not set by the palette records before it; it shows as grey",
        "record 2",
        "  note: 2 of the 2 colour numbers it draws are not set by the palette records before it; they show as grey"};
    EXPECT_EQ(note_lines(run.out), notes) << run.out;
    const struct {
        const char* png;
        const char* mag;
        int left, right, undrawn;
        Bytes alphas;
        size_t mag_colours;
    } records[] = {{"001-normal.png", "001n.mag", 0, 1, 2, {255, 255, 0}, 16},
                   {"002-normal.png", "002n.mag", 16, 15, 0, {0}, 256}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.png);
        const std::optional<ReadPng> png = read_png(folder.file("png/") + r.png);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->at(100, 50), r.left);
        EXPECT_EQ(png->at(101, 50), r.right);
        EXPECT_EQ(png->at(0, 0), r.undrawn);
        EXPECT_EQ(png->alphas, r.alphas);
        const pictures::DecodeResult mag = pictures::decode_picture(read_file(folder.file("mag/") + r.mag));
        ASSERT_TRUE(mag) << mag.error;
        EXPECT_EQ(mag.picture.pixels.at(50 * 640 + 100), r.left);
        EXPECT_EQ(mag.picture.pixels.at(50 * 640 + 101), r.right);
        EXPECT_EQ(mag.picture.palette.size(), r.mag_colours);
    }
}

TEST(TovdumpViews, TheListingNotesColourNumbersThePaletteLeavesUnset)
{
    ScratchFolder folder;
    write_file(folder.file("p.tov"), views_pack());
    std::vector<pictures::Rgb> full(256);
    for (int i = 0; i < 256; ++i)
        full[i] = {uint8_t(i), uint8_t(255 - i), 9};
    write_file(folder.file("full.png"), pictures::encode_png_indexed({4, 4, 8, Bytes(16, 3), full, {}, false}));
    const std::string before = "are not set by the palette records before it; they show as grey";
    const std::string record1 = "are not set by the palette of record 1; they show as grey";
    const std::string before_one = "is not set by the palette records before it; it shows as grey";
    const std::string record1_one = "is not set by the palette of record 1; it shows as grey";
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> lines;
    } cases[] = {
        {{},
         {"record 0", "  note: 2 of the 2 colour numbers it draws " + before, "record 1", "record 2",
          "  note: 1 of the 2 colour numbers it draws " + before_one, "record 3",
          "  note: 254 of the 256 colour numbers it draws " + before}},
        {{"--palette", "1"},
         {"record 0", "  note: 1 of the 2 colour numbers it draws " + record1_one, "record 1", "record 2",
          "  note: 1 of the 2 colour numbers it draws " + record1_one, "record 3",
          "  note: 254 of the 256 colour numbers it draws " + record1}},
        {{"--palette", folder.file("full.png")}, {"record 0", "record 1", "record 2", "record 3"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {folder.file("p.tov")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const TovdumpRun run = run_tovdump(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(note_lines(run.out), c.lines) << run.out;
    }
}

TEST(TovdumpViews, RefusesOptionsItCannotFollow)
{
    ScratchFolder folder;
    write_file(folder.file("p.tov"), views_pack());
    std::vector<uint8_t> rgba(16 * 4, 200);
    write_file(folder.file("true.png"), pictures::encode_png_rgba(4, 4, rgba));
    const std::string pack = folder.file("p.tov"), out = folder.file("out");
    const struct {
        std::vector<std::string> arguments;
        const char* message;  // a part of what the error stream says
    } cases[] = {
        {{pack, "--crop"}, "give --png too"},
        {{pack, "--indexed", "--sheet", out}, "give --png too"},
        {{pack, "--png", out, "--crop", "--crop"}, "--crop is given twice"},
        {{pack, "--sheet"}, "--sheet needs a FILE.png"},
        {{pack, "--palette", "4"}, "no record of that number"},
        {{pack, "--palette", folder.file("missing.png")}, "no such picture, nor a record number of the pack (it has 4 records)"},
        {{pack, "--palette", "-1"}, "-1: no such picture, nor a record number"},
        {{pack, "--palette", folder.file("true.png")}, "no palette"},
    };
    for (const auto& c : cases) {
        const TovdumpRun run = run_tovdump(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << c.arguments.back();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments.back();
    }
}

// Every record is in the sheet in the colours it is shown in: the image records' drawn pixels
// (each of their few pixels becomes a block of its own colour) and the palette's swatch.
TEST(TovdumpViews, TheSheetShowsEveryRecordInItsPalette)
{
    ScratchFolder folder;
    write_file(folder.file("p.tov"), views_pack());
    auto colours_in = [](const ReadPng& png) {
        std::set<std::vector<int>> seen;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                seen.insert({png.at(x, y, 0), png.at(x, y, 1), png.at(x, y, 2)});
        return seen;
    };
    ASSERT_EQ(run_tovdump({folder.file("p.tov"), "--sheet", folder.file("sheet.png")}).exit_code, 0);
    const std::optional<ReadPng> sheet = read_png(folder.file("sheet.png"));
    ASSERT_TRUE(sheet);
    const auto seen = colours_in(*sheet);
    for (const std::vector<int>& colour : std::vector<std::vector<int>>{{5, 5, 5}, {7, 7, 7}, {200, 0, 0}, {0, 200, 0}, {9, 9, 9}})
        EXPECT_TRUE(seen.count(colour)) << colour[0] << "," << colour[1] << "," << colour[2];

    ASSERT_EQ(run_tovdump({folder.file("p.tov"), "--sheet", folder.file("fixed.png"), "--palette", "1"}).exit_code, 0);
    const std::optional<ReadPng> fixed = read_png(folder.file("fixed.png"));
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(colours_in(*fixed).count({5, 5, 5}));  // record 0's colour 5 now red
}

// A record drawing pixels 0-1 and 638-639 of line 0 in colour 200 (grey 200 in no palette): its
// thumbnail is 160 x 1 at a quarter of the size, each pixel covering 4 x 4 screen pixels; the
// end ones have 2 of their 16 drawn, so an eighth grey 200 over the checker (dark 88 at the
// left, light 120 at the right, on the thumbnail's line 59): 102 and 130, never 200 itself.
TEST(TovdumpViews, ASheetThumbnailIsAsOpaqueAsTheShareOfItsPixelsDrawn)
{
    PackBytes p;
    p.header("share").description("");
    p.image_record(1, "a;\0"s, 0, 0, 639, 0, stream_of({0xF2, 0xC8, 0xC8, 0xF4, 0x7C, 0x02, 0xF2, 0xC8, 0xC8}), 0);
    ScratchFolder folder;
    write_file(folder.file("p.tov"), p.bytes);
    ASSERT_EQ(run_tovdump({folder.file("p.tov"), "--sheet", folder.file("sheet.png")}).exit_code, 0);
    const std::optional<ReadPng> sheet = read_png(folder.file("sheet.png"));
    ASSERT_TRUE(sheet);
    std::map<int, int> greys;  // grey level: pixels
    for (int y = 0; y < sheet->height; ++y)
        for (int x = 0; x < sheet->width; ++x)
            if (sheet->at(x, y, 0) == sheet->at(x, y, 1) && sheet->at(x, y, 1) == sheet->at(x, y, 2))
                ++greys[sheet->at(x, y, 0)];
    EXPECT_EQ(greys[102], 1);
    EXPECT_EQ(greys[130], 1);
    EXPECT_EQ(greys[200], 0);
}

} // namespace
