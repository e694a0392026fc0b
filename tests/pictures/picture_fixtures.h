// Shared by the picture tests: scratch folders, picture files made from known pixels, a screen
// of known contents, picvu run in-process on a screen file the test can see, and tovdump run
// in-process.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/screen_file.h"
#include "pictures/gif_writer.h"
#include "pictures/bmp_writer.h"
#include "pictures/png_writer.h"

namespace pictures_test {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& path);
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);

// An indexed picture of `width` x `height` whose colour number at (x, y) is pattern(x, y).
template <class Pattern>
std::vector<uint8_t> numbers(int width, int height, Pattern pattern)
{
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint8_t(pattern(x, y));
    return pixels;
}

// `count` distinct colours, entry i = (i * 7 + 1, 255 - i, i * 3 + 2) in its low bits.
std::vector<pictures::Rgb> distinct_palette(int count);

// A PNG written field by field through libpng: `rows` holds the rows as stored (unfiltered
// samples, 16-bit samples big-endian), `key` the tRNS key of a grey or RGB picture.
std::vector<uint8_t> png_file(int width, int height, int colour_type, int bit_depth, const std::vector<uint8_t>& rows,
                              const std::vector<uint16_t>& key = {});

// A sprite of 16 x 8 pixels in which transparency matters: columns 0-7 transparent, column 8 a
// black outline, columns 9-15 red (250, 10, 10).
enum class SpritePart { transparent, outline, fill };
SpritePart sprite_part(int x);

// The sprite in every true-colour and grey form that carries transparency: PNG with 8- and
// 16-bit alpha (alpha just below half counting as transparent), PNG with a tRNS key, a 32-bit
// BMP with bit-field masks in a version 5 header. Name and file bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> transparent_sprites();

// A palette entry no picture here sets (green, red, blue; no 16-colour level): the entries a
// picture leaves alone still hold it.
inline constexpr pc98::PaletteEntry marker{2, 1, 3};

// A fixture with a screen file in a scratch folder, for picvu to draw on.
template <class Base = testing::Test>
class ScreenTest : public Base {
protected:
    ScratchFolder folder;
    std::string screen_path = folder.file("screen");
    std::unique_ptr<pc98::ScreenFile> screen = pc98::ScreenFile::open(screen_path);

    // Every pixel `fill`, every palette entry `marker`.
    void fill_screen(uint8_t fill)
    {
        std::memset(screen->vram(), fill, pc98::ScreenFile::vram_size);
        for (int i = 0; i < 256; ++i)
            screen->palette()[i] = marker;
    }
    void set_palette(int entry, uint8_t red, uint8_t green, uint8_t blue)
    {
        screen->palette()[entry] = {green, red, blue};
    }
};

struct PicvuRun {
    int exit_code = -1;
    std::string stdout_bytes;
    std::string stderr_text;
};

// picvu in this process, drawing on the screen file `screen_path`.
PicvuRun run_picvu(const std::string& screen_path, std::vector<std::string> arguments);

struct TovdumpRun {
    int exit_code = -1;
    std::string out, err;
};

// tovdump in this process.
TovdumpRun run_tovdump(std::vector<std::string> arguments);

// A shell command's exit code; -1 when it did not exit.
int run_command(const std::string& command);

struct ToolRun {
    int exit_code = -1;
    std::string err;
};

// The program `tov` (a path) run in `folder` on the arguments `args` (as the shell reads them),
// with PATH set to exactly `path` and the screen file `screen` in that folder; its standard
// output goes to out.txt there, its standard error is kept.
ToolRun run_tov(const std::filesystem::path& folder, const std::string& tov, const std::string& path,
                const std::string& args);

// The first `height` rows of `width` pixels of the screen's VRAM.
std::vector<uint8_t> screen_pixels(pc98::ScreenFile& screen, int width, int height);

} // namespace pictures_test
