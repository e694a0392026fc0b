// The contact sheet's Japanese text: the glyphs of the font fontconfig finds, rendered here
// from the font file with FreeType, are found in the sheet in order; with no Japanese font,
// the ASCII font and one note.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tests/pictures/pack_bytes.h"
#include "tests/pictures/picture_fixtures.h"
#include "tools/tovdump/sheet_font.h"

using namespace pictures_test;
using std::string_literals::operator""s;

namespace {

// タイトル画面 and 絵 in Shift-JIS, the bytes written out by hand.
const std::string title = "\x83\x5E\x83\x43\x83\x67\x83\x8B\x89\xE6\x96\xCA";
const std::u32string title_characters = U"タイトル画面";

std::vector<uint8_t> pack_titled(const std::string& pack_title, const std::string& names)
{
    PackBytes p;
    p.header(pack_title).description("");
    p.image_record(1, names, 0, 0, 639, 479, one_pair_stream(3), 0);
    return p.bytes;
}

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

Rgba read_rgba(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba rgba;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGBA;
    rgba.width = int(image.width), rgba.height = int(image.height);
    rgba.pixels.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgba.pixels.data(), 0, nullptr));
    return rgba;
}

// A glyph as coverage, 0 to 255.
struct Glyph {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

Glyph render(FT_Face face, char32_t c)
{
    EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
    const FT_Bitmap& b = face->glyph->bitmap;
    Glyph g{int(b.width), int(b.rows), {}};
    for (unsigned row = 0; row < b.rows; ++row)
        g.coverage.insert(g.coverage.end(), b.buffer + row * b.pitch, b.buffer + row * b.pitch + b.width);
    return g;
}

// Where the glyph stands in the sheet, searched from (x0, rows y0 to y1) on: its fully covered
// pixels light, its uncovered ones the sheet's dark background. Nothing when it is not found.
std::optional<int> find_glyph(const Rgba& sheet, const Glyph& g, int x0, int y0, int y1)
{
    const uint8_t* background = sheet.at(0, 0);
    for (int x = x0; x + g.width <= sheet.width; ++x)
        for (int y = y0; y <= y1 && y + g.height <= sheet.height; ++y) {
            bool match = true;
            for (int j = 0; j < g.height && match; ++j)
                for (int i = 0; i < g.width && match; ++i) {
                    const uint8_t cover = g.coverage[size_t(j) * g.width + i];
                    const uint8_t* p = sheet.at(x + i, y + j);
                    if (cover == 0)
                        match = p[0] == background[0] && p[1] == background[1] && p[2] == background[2];
                    else if (cover == 255)
                        match = p[0] > background[0] + 100;
                }
            if (match)
                return x;
        }
    return std::nullopt;
}

TEST(SheetText, JapaneseTitleAndNamesAreDrawnWithTheFontsGlyphs)
{
    const tovdump::SheetFont font = tovdump::SheetFont::find();
    ASSERT_FALSE(font.file().empty()) << "no Japanese font found: scripts/bootstrap.sh installs fonts-ipafont-gothic";
    ScratchFolder folder;
    write_file(folder.file("jp.tov"), pack_titled(title, "\x8A\x47.png;\0"s));
    const TovdumpRun run = run_tovdump({folder.file("jp.tov"), "--sheet", folder.file("sheet.png")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err.find("font"), std::string::npos) << run.err;
    const Rgba sheet = read_rgba(folder.file("sheet.png"));

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, font.file().c_str(), 0, &face), 0) << font.file();
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, tovdump::sheet_text_pixels), 0);
    // The title, glyph after glyph from the left in the band above the first thumbnail.
    int x = 0;
    for (char32_t c : title_characters) {
        const std::optional<int> at = find_glyph(sheet, render(face, c), x, 0, 24);
        ASSERT_TRUE(at) << "character U+" << std::hex << uint32_t(c) << " not found after x " << std::dec << x;
        x = *at + 1;
    }
    // The record's name, 絵, under its thumbnail.
    EXPECT_TRUE(find_glyph(sheet, render(face, U'絵'), 0, 24, sheet.height - 1));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// A fontconfig set-up that knows no font: the sheet is drawn with the ASCII font, and one line
// says why the Japanese text is "?"; a sheet of ASCII text alone says nothing.
TEST(SheetText, WithoutAJapaneseFontTheAsciiFontIsUsedAndSaidOnce)
{
    ScratchFolder folder;
    std::ofstream(folder.file("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* before = std::getenv("FONTCONFIG_FILE");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("FONTCONFIG_FILE", folder.file("fonts.conf").c_str(), 1);
    EXPECT_TRUE(tovdump::SheetFont::find().file().empty());

    write_file(folder.file("jp.tov"), pack_titled(title, "\x8A\x47.png;\0"s));
    const TovdumpRun jp = run_tovdump({folder.file("jp.tov"), "--sheet", folder.file("jp.png")});
    EXPECT_EQ(jp.exit_code, 0) << jp.err;
    EXPECT_EQ(jp.err, "tovdump: no Japanese font is installed (fonts-ipafont-gothic has one): the sheet shows "
                      "Japanese text as \"?\"\n");
    EXPECT_GT(read_rgba(folder.file("jp.png")).width, 0);

    write_file(folder.file("ascii.tov"), pack_titled("plain", "a.png;\0"s));
    const TovdumpRun ascii = run_tovdump({folder.file("ascii.tov"), "--sheet", folder.file("ascii.png")});
    EXPECT_EQ(ascii.exit_code, 0);
    EXPECT_EQ(ascii.err, "");

    if (kept)
        setenv("FONTCONFIG_FILE", kept->c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

} // namespace
