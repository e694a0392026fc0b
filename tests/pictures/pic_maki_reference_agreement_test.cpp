// PIC and MAKI01 pictures through the real picvu, drawing on a screen file, and through the
// reader of tests/independent written apart from picvu's from the formats' public descriptions:
// every hand-made file of both (pic_maki/ here, and those the independent reader's own test
// writes) is refused by both or drawn the same, colour numbers and palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/host/screen_file.h"
#include "tests/pictures/picture_fixtures.h"

using namespace pictures_test;

namespace {

constexpr int W = 640, H = 480, P = W * H;
// The independent reader's dump: entry count, palette, colour numbers, drawn flags, R G B shown.
constexpr size_t numbers_at = 2 + 768, drawn_at = numbers_at + P, shown_at = drawn_at + P,
                 dump_size = shown_at + 3 * P;

bool is_pic_or_maki(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = read_file(path.string());
    const auto starts = [&](const std::string& s) {
        return bytes.size() >= s.size() && std::equal(s.begin(), s.end(), bytes.begin());
    };
    return starts("PIC") || starts("MAKI01A ") || starts("MAKI01B ");
}

// Both sets of hand-made files: pic_maki/, and those the independent reader's test writes into
// `work` (it runs the reader on each there).
std::vector<std::filesystem::path> hand_made_files(const std::string& work)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(PIC_MAKI_DIR))
        if (entry.is_regular_file() && is_pic_or_maki(entry.path()))
            files.push_back(entry.path());
    EXPECT_EQ(run_command("'" REFERENCE_TEST "' '" REFERENCE_READER "' '" + work + "' > /dev/null 2>&1"), 0);
    for (const auto& entry : std::filesystem::directory_iterator(work))
        if (entry.path().extension() == ".in" && is_pic_or_maki(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A component as the screen holds it: 16-colour mode keeps 4-bit levels (x 17).
int on_screen(int value, bool colours_256) { return colours_256 ? value : (value + 8) / 17 * 17; }

std::string rgb_text(int r, int g, int b)
{
    std::ostringstream s;
    s << "(" << r << "," << g << "," << b << ")";
    return s.str();
}

// The first few disagreements of one file, for the failure message.
struct Differences {
    int count = 0;
    std::string first;
    void note(const std::string& what)
    {
        if (count++ < 5)
            first += "\n  " + what;
    }
};

void expect_agreement(const std::filesystem::path& path)
{
    SCOPED_TRACE(path.string());
    ScratchFolder scratch;
    const int reference = run_command("'" REFERENCE_READER "' '" + path.string() + "' '" + scratch.file("dump") +
                                      "' 2> /dev/null");
    const std::string screen_path = scratch.file("screen");
    pc98::ScreenFile::open(screen_path);  // created blank before picvu runs
    const int picvu = run_command("PC98_SCREEN='" + screen_path + "' PC98_AUDIO=none '" PICTURES_BIN_DIR "/picvu' '" +
                                  path.string() + "' > /dev/null 2> '" + scratch.file("err") + "'");
    std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(screen_path);
    const uint8_t* vram = screen->vram();
    if (reference != 0) {
        EXPECT_NE(picvu, 0) << "the reference refuses it, picvu draws it";
        EXPECT_TRUE(std::all_of(vram, vram + P, [](uint8_t v) { return v == 0; })) << "picvu drew on a refusal";
        return;
    }
    ASSERT_EQ(picvu, 0) << "the reference draws it, picvu refuses it: " << read_text(scratch.file("err"));
    const std::vector<uint8_t> dump = read_file(scratch.file("dump"));
    ASSERT_EQ(dump.size(), dump_size);
    const unsigned entries = dump[0] | dump[1] << 8;
    const bool colours_256 = screen->mode()->colours_256 != 0;
    const pc98::PaletteEntry* palette = screen->palette();
    Differences palette_differences, pixel_differences;
    for (unsigned i = 0; i < entries; ++i) {
        const uint8_t* want = &dump[2 + 3 * i];
        const pc98::PaletteEntry got = palette[i];
        if (got.red != on_screen(want[0], colours_256) || got.green != on_screen(want[1], colours_256) ||
            got.blue != on_screen(want[2], colours_256))
            palette_differences.note("entry " + std::to_string(i) + ": picvu " + rgb_text(got.red, got.green, got.blue) +
                                     ", reference " + rgb_text(want[0], want[1], want[2]));
    }
    // True colour: where the picture has dots, the entry picvu's quantiser chose shows the
    // picture's colour; around a placed picture the cleared screen stays as it is.
    for (int i = 0; i < P; ++i) {
        const std::string at = "(" + std::to_string(i % W) + "," + std::to_string(i / W) + ")";
        if (entries == 0 && !dump[drawn_at + i]) {
            if (vram[i] != 0)
                pixel_differences.note(at + ": picvu colour " + std::to_string(vram[i]) +
                                       " where the reference draws nothing");
            continue;
        }
        if (entries != 0) {
            // Colour numbers as the picture gives them, 0 where it draws nothing.
            if (vram[i] != dump[numbers_at + i])
                pixel_differences.note(at + ": picvu colour " + std::to_string(vram[i]) + ", reference " +
                                       std::to_string(dump[numbers_at + i]));
            continue;
        }
        const pc98::PaletteEntry got = palette[vram[i]];
        const uint8_t* want = &dump[shown_at + 3 * i];
        if (got.red != on_screen(want[0], colours_256) || got.green != on_screen(want[1], colours_256) ||
            got.blue != on_screen(want[2], colours_256))
            pixel_differences.note(at + ": picvu shows " + rgb_text(got.red, got.green, got.blue) + " (colour " +
                                   std::to_string(vram[i]) + "), reference " + rgb_text(want[0], want[1], want[2]));
    }
    EXPECT_EQ(palette_differences.count, 0) << palette_differences.first;
    EXPECT_EQ(pixel_differences.count, 0) << pixel_differences.first;
}

TEST(PicMakiReference, AgreesWithPicvuOnEveryHandMadePicture)
{
    ScratchFolder work;
    const std::vector<std::filesystem::path> files = hand_made_files(work.path().string());
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files)
        expect_agreement(file);
}

} // namespace
