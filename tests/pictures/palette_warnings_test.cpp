// tov's warnings on records whose colour numbers do not mean, in the pack's palette, what they
// meant in their pictures: the real tov and picvu on small pictures of known palettes, each
// warning with its place and its counts; right scripts, the bundled examples among them, get none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/pictures/picture_fixtures.h"

using namespace pictures_test;

namespace {

constexpr int side = 8;  // the pictures are 8 x 8, one colour per pair of columns

const std::vector<pictures::Rgb> four = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {240, 240, 240}};

std::vector<uint8_t> four_columns(bool reversed)
{
    return numbers(side, side, [&](int x, int) { return reversed ? 3 - x / 2 : x / 2; });
}

std::vector<uint8_t> indexed(const std::vector<pictures::Rgb>& palette, const std::vector<uint8_t>& pixels)
{
    return pictures::encode_png_indexed({side, side, 8, pixels, palette, {}, false});
}

// The pictures of the cases: back.png four colours in four column pairs; turned.png the same
// colours with the palette reversed and the numbers with it; near.png back.png's palette
// moved by 4 on every gun, far.png by 5 on entry 2's green alone; hero.png a true-colour
// picture of two colours back.png does not have (picvu makes them entries 0 and 1);
// fourteen.png 14 palette entries.
void write_pictures(const ScratchFolder& folder)
{
    write_file(folder.file("back.png"), indexed(four, four_columns(false)));
    std::vector<pictures::Rgb> reversed(four.rbegin(), four.rend());
    write_file(folder.file("turned.png"), indexed(reversed, four_columns(true)));
    std::vector<pictures::Rgb> near = four, far = four;
    for (auto& c : near)
        c = {uint8_t(c.red > 100 ? c.red - 4 : c.red + 4), uint8_t(c.green + 4 > 255 ? 255 : c.green + 4),
             uint8_t(c.blue > 100 ? c.blue - 4 : c.blue + 4)};
    far[2].green = 5;
    write_file(folder.file("near.png"), indexed(near, four_columns(false)));
    write_file(folder.file("far.png"), indexed(far, four_columns(false)));
    std::vector<uint8_t> rgba;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool orange = x < side / 2;
            rgba.insert(rgba.end(), {uint8_t(orange ? 255 : 40), uint8_t(orange ? 128 : 20), uint8_t(orange ? 0 : 10), 255});
        }
    write_file(folder.file("hero.png"), pictures::encode_png_rgba(side, side, rgba));
    std::vector<pictures::Rgb> fourteen(14);
    for (int i = 0; i < 14; ++i)
        fourteen[i] = {uint8_t(i * 18), uint8_t(255 - i * 18), 100};
    write_file(folder.file("fourteen.png"), indexed(fourteen, numbers(side, side, [](int x, int y) { return (x + y) % 14; })));
}

std::string run_script(const ScratchFolder& folder, const std::string& commands)
{
    write_text(folder.file("t.mak"), "TOV\r\nout.tov\r\nT\r\n.\r\n" + commands + "end\r\n");
    ToolRun run = run_tov(folder.path(), PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "t.mak");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.err;
}

// The first lines of the diagnostics, without the script line and the caret under it.
std::vector<std::string> diagnostics(const std::string& err)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        std::string line = err.substr(start, end - start);
        if (line.starts_with("t.mak:"))
            lines.push_back(line);
        start = end == std::string::npos ? err.size() : end + 1;
    }
    return lines;
}

struct Expected {
    std::string head;                  // "t.mak:LINE:COLUMN: warning: "
    std::vector<std::string> phrases;  // parts of TEXT, the counts among them
};

TEST(PaletteWarnings, EachNamesItsPlaceAndItsCounts)
{
    ScratchFolder folder;
    write_pictures(folder);
    struct Case {
        std::string commands;  // from line 5 on
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        // A true-colour picture captured after another picture's palette was saved and used.
        {"pal0 4 back.png;\r\nnorm0,0,7,7: back.png;\r\nnorm0,0,7,7: hero.png;\r\n",
         {{"t.mak:7:1: warning: ", {"2 of the 2 colour numbers this record draws", "(255,128,0) in hero.png but",
                                    "in the pack (line 5)"}}}},
        // The same without the backdrop's record: the pal's entries 0 and 1 are changed unused.
        {"pal0 4 back.png;\r\nnorm0,0,7,7: hero.png;\r\n",
         {{"t.mak:5:4: warning: ", {"2 of the entries this pal saves (0-1) are changed by hero.png before any record "
                                    "uses them, and the record at line 6"}},
          {"t.mak:6:1: warning: ", {"2 of the 2 colour numbers"}}}},
        // The same colours under other numbers: every pixel of the rectangle is drawn for it.
        {"pal0 4 back.png;\r\nnorm0,0,7,7: back.png;\r\ndiff0,0,7,7: back.png; turned.png;\r\n",
         {{"t.mak:7:1: warning: ", {"the record's size comes from renumbering, 64 of the 64 pixels it draws differ only"}},
          {"t.mak:7:1: warning: ", {"4 of the 4 colour numbers", "0 is (240,240,240) in turned.png but (200,0,0)"}}}},
        // The same numbers in another colour: entry 2 (columns 4 and 5) moved by 5 on green. The
        // record draws none of those pixels, so it has no colours to warn of.
        {"pal0 4 back.png;\r\nnorm0,0,7,7: back.png;\r\ndiff0,0,7,7: back.png; far.png;\r\n",
         {{"t.mak:7:1: warning: ", {"some numbers other colours: 16 pixels keep their number while their colour changes, "
                                    "and the record leaves them out"}}}},
        // A range past the picture's palette.
        {"pal0 16 fourteen.png;\r\nnorm0,0,7,7: fourteen.png;\r\n",
         {{"t.mak:5:4: warning: ", {"palette entries 14-15 are not in the palette of fourteen.png, which defines 14 entries"}}}},
        // Within 4 of every gun is the same colour; 5 on one gun is not.
        {"pal0 4 back.png;\r\nnorm0,0,7,7: near.png;\r\nnorm0,0,7,7: far.png;\r\n",
         {{"t.mak:7:1: warning: ", {"1 of the 4 colour numbers", "2 is (0,5,200) in far.png but (0,0,200) in the pack (line 5)"}}}},
        // Records before any palette record: one note for the pack.
        {"norm0,0,7,7: back.png;\r\nnorm0,0,7,7: back.png;\r\n",
         {{"t.mak:5:1: note: ", {"4 of the 4 colour numbers this record draws are set by no palette record before it"}}}},
        // Right scripts: one palette, records of its pictures, a diff within it, a sprite over it.
        {"pal0 4 back.png;\r\nnorm0,0,7,7: back.png;\r\ndiff0,0,7,7: back.png; near.png;\r\n"
         "clear3 0,0,7,7: near.png;\r\nnorm0,0,7,7: back.png:far.png;\r\npal0 14 fourteen.png;\r\nnorm: fourteen.png;\r\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        std::vector<std::string> lines = diagnostics(run_script(folder, c.commands));
        ASSERT_EQ(lines.size(), c.expected.size()) << testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].starts_with(c.expected[i].head)) << lines[i];
            for (const std::string& phrase : c.expected[i].phrases)
                EXPECT_NE(lines[i].find(phrase), std::string::npos) << phrase << "\n" << lines[i];
        }
    }
}

// The bundled examples are right, and say nothing on standard error.
TEST(PaletteWarnings, NoneOnTheBundledExamples)
{
    ScratchFolder folder;
    std::filesystem::copy(SOURCE_DIR "/examples", folder.path() / "examples", std::filesystem::copy_options::recursive);
    for (const char* script : {"../demo.mak", "../pc98.mak"}) {
        ToolRun run = run_tov(folder.path() / "examples/pictures", PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, script);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "") << script;
    }
}

} // namespace
