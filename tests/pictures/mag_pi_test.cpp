// picvu on the hand-made MAG and Pi pictures of tests/pictures/mag_pi: what each one draws,
// worked out by hand in that folder's README, checked on the whole screen and the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/pictures/mag_pi_expected.h"
#include "tests/pictures/picture_fixtures.h"
#include "pictures/decode.h"

using namespace pictures_test;

namespace pictures_test {
// The test listing names a case by its file.
void PrintTo(const Drawn& d, std::ostream* out) { *out << d.file; }
} // namespace pictures_test

namespace {

using MagPiPictures = ScreenTest<testing::TestWithParam<Drawn>>;

TEST_P(MagPiPictures, DrawTheirNumbersAtTheirPlaceAndLoadTheirPalette)
{
    const Drawn& d = GetParam();
    fill_screen(0xAB);
    PicvuRun run = run_picvu(screen_path, {"-p0", mag_pi_folder + "/" + d.file});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::vector<int> want = expected_screen(d);
    int wrong = 0;
    for (int i = 0; i < 640 * 480; ++i)
        wrong += screen->vram()[i] != (want[i] < 0 ? 0 : want[i]);
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < 256; ++i) {
        pc98::PaletteEntry got = screen->palette()[i];
        Rgb8 w = i < d.entries ? d.palette(i) : Rgb8{marker.red, marker.green, marker.blue};
        EXPECT_TRUE(got.red == w.red && got.green == w.green && got.blue == w.blue) << "entry " << i;
    }
}

// With -t the palette stays and colour 0 is transparent, as are the dots the picture does not
// cover: only its other dots change the screen.
TEST_P(MagPiPictures, OverTheScreenColourZeroAndTheRestAreLeftAlone)
{
    const Drawn& d = GetParam();
    fill_screen(0xAB);
    for (int i = 0; i < d.entries; ++i) {
        Rgb8 c = d.palette(i);
        set_palette(i, uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue));
    }
    PicvuRun run = run_picvu(screen_path, {"-t", "-p1", mag_pi_folder + "/" + d.file});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::vector<int> want = expected_screen(d);
    int wrong = 0;
    for (int i = 0; i < 640 * 480; ++i)
        wrong += screen->vram()[i] != (want[i] <= 0 ? 0xAB : want[i]);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(HandMade, MagPiPictures, testing::ValuesIn(drawn_cases),
                         [](const testing::TestParamInfo<Drawn>& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(MagPiFiles, ClippedPictureIsNotedWithItsTextsReadable)
{
    ScratchFolder scratch;
    PicvuRun run = run_picvu(scratch.file("screen"), {mag_pi_folder + "/mag256_clipped.mag"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.stderr_text.find("only the top left 640 x 480"), std::string::npos) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("user \"見本\", comment \"はみ出し\""), std::string::npos) << run.stderr_text;
}

TEST(MagPiFiles, MalformedFilesAndFilesOffTheScreenAreRefusedAndTheScreenKept)
{
    const struct {
        const char* file;
        const char* says;
        const char* also_says = nullptr;  // the texts of a refused file are shown too
    } cases[] = {
        {"bad_mag_truncated.mag", "ends inside the picture"},
        {"bad_mag_copy_above_top.mag", "before the picture's first line"},
        {"bad_pi_truncated.pi", "ends inside the picture", "comment \"テスト\""},
        // Drawing nothing is not drawing the picture.
        {"off_mag_right.mag", "off_mag_right.mag: it lies wholly outside the 640 x 480 screen (placed at x 640, y 0): "
                              "nothing of it can be drawn (user \"TESTER\", comment \"outside\")\n"},
        {"off_mag_below.mag", "off_mag_below.mag: it lies wholly outside the 640 x 480 screen (placed at x 0, y 480)"},
        {"off_mag_200line_below.mag", "off_mag_200line_below.mag: it lies wholly outside the 640 x 480 screen "
                                      "(placed at x 0, y 480)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder scratch;
        std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(scratch.file("screen"));
        std::memset(screen->vram(), 0x5C, pc98::ScreenFile::vram_size);
        screen->palette()[7] = {1, 2, 3};
        PicvuRun run = run_picvu(scratch.file("screen"), {mag_pi_folder + "/" + c.file});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.stderr_text.find(c.says), std::string::npos) << run.stderr_text;
        if (c.also_says) {
            EXPECT_NE(run.stderr_text.find(c.also_says), std::string::npos) << run.stderr_text;
        }
        EXPECT_EQ(std::count(screen->vram(), screen->vram() + 640 * 480, 0x5C), 640 * 480);
        EXPECT_TRUE(screen->palette()[7].green == 1 && screen->palette()[7].red == 2 && screen->palette()[7].blue == 3);
    }
}

// Each file cut one byte short of each part its layout gives: the comment's end, the header,
// the palette (MAG: 32 bytes behind the comment's 1Ah, then 16 or 256 entries of 3 bytes; Pi:
// 10 bytes behind the comment's 1Ah and 0, the machine's data, 4 bytes of size, the palette
// unless the mode's top bit gives the default one).
TEST(MagPiFiles, FilesCutInsideEachPartSayWhichPart)
{
    struct Cut {
        size_t size;
        std::string says;
    };
    auto mag_cuts = [](const std::vector<uint8_t>& b) {
        size_t eof = size_t(std::find(b.begin() + 8, b.end(), 0x1A) - b.begin());
        size_t colours = b.at(eof + 1 + 3) & 0x80 ? 256 : 16;
        return std::vector<Cut>{{eof, "MAG: the comment has no end (no 1Ah byte)"},
                                {eof + 1 + 31, "MAG: the file ends inside its header"},
                                {eof + 1 + 32 + colours * 3 - 1, "MAG: the file ends inside its palette"}};
    };
    auto pi_cuts = [](const std::vector<uint8_t>& b) {
        size_t eof = size_t(std::find(b.begin() + 2, b.end(), 0x1A) - b.begin());
        size_t zero = size_t(std::find(b.begin() + eof + 1, b.end(), 0) - b.begin());
        size_t header = zero + 1, machine_data = size_t(b.at(header + 8) << 8 | b.at(header + 9));
        size_t colours = b.at(header + 3) == 4 ? 16 : 256;
        std::vector<Cut> cuts{{eof, "Pi: the comment has no end (no 1Ah byte)"},
                              {zero, "Pi: the comment has no end (no zero byte)"},
                              {header + 9, "Pi: the file ends inside its header"},
                              {header + 10 + machine_data + 3, "Pi: the file ends inside its header"}};
        if (!(b.at(header) & 0x80))
            cuts.push_back({header + 10 + machine_data + 4 + colours * 3 - 1, "Pi: the file ends inside its palette"});
        return cuts;
    };
    size_t palettes_cut = 0;
    for (const char* file : {"mag16_offset.mag", "mag256_copies.mag", "pi16_codes.pi", "pi256_default.pi"}) {
        std::vector<uint8_t> bytes = read_file(mag_pi_folder + "/" + file);
        bool mag = std::string(file).ends_with(".mag");
        for (const Cut& c : mag ? mag_cuts(bytes) : pi_cuts(bytes)) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(c.size) + " bytes");
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + c.size);
            EXPECT_EQ(pictures::decode_picture(cut).error, c.says);
            palettes_cut += c.says.ends_with("palette");
        }
    }
    EXPECT_EQ(palettes_cut, 3u);  // pi256_default.pi alone has no palette of its own
}

// Every cut of a good file is refused or drawn, never read past: the decoder alone, on each
// prefix of each file.
TEST(MagPiFiles, EveryPrefixOfAGoodFileIsRefusedCleanly)
{
    for (const Drawn& d : drawn_cases) {
        std::vector<uint8_t> bytes = read_file(mag_pi_folder + "/" + d.file);
        for (size_t size = 0; size < bytes.size(); ++size) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);  // exact size: ASan sees past it
            pictures::DecodeResult result = pictures::decode_picture(cut);
            if (result) {
                EXPECT_GE(size + 4, bytes.size()) << d.file << " decoded from " << size << " bytes";
            }
        }
    }
}

} // namespace
