// The README's scene: the bundled pictures through tovpal, one "pal" and their records built
// by tov without a warning, and tovdump's composite showing every picture in its colours.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "pictures/decode.h"
#include "tests/pictures/picture_fixtures.h"

using namespace pictures_test;

namespace {

constexpr int W = 640, H = 480;

struct Colour {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(Colour, Colour) = default;
};

pictures::Picture decoded(const std::string& path)
{
    pictures::DecodeResult result = pictures::decode_picture(read_file(path));
    EXPECT_TRUE(result) << path << ": " << result.error;
    return result.picture;
}

Colour colour_at(const pictures::Picture& picture, int x, int y)
{
    size_t i = size_t(y) * picture.width + x;
    if (picture.indexed) {
        pictures::Rgb c = picture.palette[picture.pixels[i]];
        return {c.red, c.green, c.blue};
    }
    return {picture.pixels[3 * i], picture.pixels[3 * i + 1], picture.pixels[3 * i + 2]};
}

// The screen as the records leave it, worked out from tovpal's pictures: each drawn over the
// last at the top left, the sprite's transparent pixels left out.
using Screen = std::vector<Colour>;
void draw(Screen& screen, const pictures::Picture& picture, bool skip_transparent)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!skip_transparent || picture.is_opaque(size_t(y) * picture.width + x))
                screen[size_t(y) * W + x] = colour_at(picture, x, y);
}

// How near tovpal's picture is to its source: the PSNR of red, green and blue over the opaque
// pixels, in dB.
double psnr(const pictures::Picture& made, const pictures::Picture& source)
{
    double squared = 0;
    size_t count = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            if (!source.is_opaque(size_t(y) * source.width + x))
                continue;
            Colour a = colour_at(made, x, y), b = colour_at(source, x, y);
            squared += (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                       (a.blue - b.blue) * (a.blue - b.blue);
            count += 3;
        }
    return squared == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(count) / squared);
}

TEST(TovpalScene, TheCompositeShowsEveryPictureInItsColours)
{
    ScratchFolder folder;
    const std::string pictures_dir = SOURCE_DIR "/examples/pictures";
    const std::string names[] = {"backdrop.png", "dooropen.png", "sprite.png", "photo.png"};
    std::string command = "cd '" + pictures_dir + "' && '" PICTURES_BIN_DIR "/tovpal' --transparent 255 --out '" +
                          folder.file("scene") + "'";
    for (const std::string& name : names)
        command += " " + name;
    ASSERT_EQ(run_command(command + " > '" + folder.file("tovpal.txt") + "'"), 0) << read_text(folder.file("tovpal.txt"));

    write_text(folder.file("scene/scene.mak"),
               "TOV a scene in one palette\r\nscene.tov\r\na scene\r\n.\r\npal0 256 palette.png;\r\n"
               "norm0,0,639,479: backdrop.png;\r\ndiff0,0,639,479: backdrop.png; dooropen.png;\r\n"
               "clear255 0,0,63,63: sprite.png;\r\nnorm0,0,239,159: photo.png;\r\nend\r\n");
    ToolRun tov = run_tov(folder.path() / "scene", PICTURES_BIN_DIR "/tov", PICTURES_BIN_DIR, "scene.mak");
    ASSERT_EQ(tov.exit_code, 0);
    EXPECT_EQ(tov.err, "");
    TovdumpRun dump = run_tovdump({folder.file("scene/scene.tov"), "--png", folder.file("png"), "--composite"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;

    // Each made picture is near its source, by the quantisation's error: the photo, of many
    // colours, within 30 dB, the drawn pictures of few colours within 45.
    std::vector<pictures::Picture> made;
    for (const std::string& name : names) {
        made.push_back(decoded(folder.file("scene/" + name)));
        EXPECT_GE(psnr(made.back(), decoded(pictures_dir + "/" + name)), name == "photo.png" ? 30 : 45) << name;
    }
    Screen screen(W * H);
    const char* composites[] = {"001-screen.png", "002-screen.png", "003-screen.png", "004-screen.png"};
    for (size_t record = 0; record < made.size(); ++record) {
        draw(screen, made[record], record == 2);
        pictures::Picture shown = decoded(folder.file("png/" + std::string(composites[record])));
        ASSERT_EQ(shown.width, W);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                wrong += !(colour_at(shown, x, y) == screen[size_t(y) * W + x]);
        EXPECT_EQ(wrong, 0) << composites[record];
    }
}

} // namespace
