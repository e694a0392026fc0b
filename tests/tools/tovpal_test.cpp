// tovpal: one palette over a set of pictures, what each option gives, and runs that write
// every file or none.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "pictures/bmp_writer.h"
#include "pictures/colour_mapping.h"
#include "pictures/decode.h"
#include "pictures/png_writer.h"
#include "tests/platform/temp_dir.h"
#include "tools/tovpal/options.h"
#include "tools/tovpal/picture_quality.h"
#include "tools/tovpal/shared_palette.h"
#include "tools/tovpal/tovpal.h"

namespace {

using pictures::Picture;
using pictures::Rgb;
using tovpal::PaletteRequest;
using tovpal::SharedPalette;

Picture true_colour(int width, int height, const std::function<Rgb(int, int)>& colour)
{
    Picture picture = pictures::make_picture(width, height, false);
    picture.pixels.clear();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x, y);
            picture.pixels.insert(picture.pixels.end(), {c.red, c.green, c.blue});
        }
    return picture;
}

Picture indexed(int width, int height, std::vector<Rgb> palette, const std::function<int(int, int)>& number)
{
    Picture picture = pictures::make_picture(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[size_t(y) * width + x] = uint8_t(number(x, y));
    picture.palette = std::move(palette);
    return picture;
}

Rgb colour_of(const Picture& picture, size_t pixel)
{
    if (picture.indexed)
        return picture.palette[picture.pixels[pixel]];
    return {picture.pixels[3 * pixel], picture.pixels[3 * pixel + 1], picture.pixels[3 * pixel + 2]};
}

SharedPalette shared(const std::vector<Picture>& pictures, const PaletteRequest& request)
{
    std::string error;
    auto result = tovpal::make_shared_palette(pictures, request, error);
    EXPECT_TRUE(result) << error;
    return result ? *result : SharedPalette{};
}

// 24 colours in steps no quantiser merges: (i x 10, 240 - i x 10, i x 5).
Rgb step(int i) { return {uint8_t(i * 10), uint8_t(240 - i * 10), uint8_t(i * 5)}; }

TEST(SharedPalette, FewColoursComeThroughExactlyWithOneNumberEach)
{
    // Two pictures whose colours overlap in 8 of them: 12 and 20 of the 24.
    std::vector<Picture> pictures = {true_colour(32, 8, [](int x, int) { return step(x % 12); }),
                                     true_colour(40, 8, [](int x, int) { return step(4 + x % 20); })};
    SharedPalette result = shared(pictures, {});
    ASSERT_EQ(result.colours.size(), 256u);
    std::map<std::tuple<int, int, int>, std::set<int>> numbers_of_colour;
    for (size_t p = 0; p < pictures.size(); ++p)
        for (size_t i = 0; i < result.numbers[p].size(); ++i) {
            Rgb want = colour_of(pictures[p], i), got = result.colours[result.numbers[p][i]];
            ASSERT_EQ(got, want) << "picture " << p << " pixel " << i;
            numbers_of_colour[{want.red, want.green, want.blue}].insert(result.numbers[p][i]);
        }
    EXPECT_EQ(numbers_of_colour.size(), 24u);
    for (const auto& [colour, numbers] : numbers_of_colour)
        EXPECT_EQ(numbers.size(), 1u);
}

TEST(SharedPalette, PicturesThatShareOnePaletteKeepTheirNumbers)
{
    std::vector<Rgb> palette;
    for (int i = 0; i < 40; ++i)
        palette.push_back(step(i % 24));  // entries 24 to 39 repeat 0 to 15: numbers, not colours, are kept
    std::vector<Picture> pictures = {indexed(16, 4, palette, [](int x, int y) { return (x + 16 * y) % 40; }),
                                     indexed(8, 8, palette, [](int x, int y) { return 39 - (x + y) % 30; })};
    SharedPalette result = shared(pictures, {});
    EXPECT_EQ(result.numbers[0], pictures[0].pixels);
    EXPECT_EQ(result.numbers[1], pictures[1].pixels);
    for (int e = 0; e < 40; ++e)
        EXPECT_EQ(result.colours[size_t(e)], palette[size_t(e)]);
}

// A photo-like picture of many colours, for the options that shape the palette.
Picture gradient() { return true_colour(64, 64, [](int x, int y) { return Rgb{uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2)}; }); }

TEST(SharedPalette, OptionsGiveWhatTheySay)
{
    std::vector<Rgb> system(16);
    for (int i = 0; i < 16; ++i)
        system[size_t(i)] = {uint8_t((i & 2) ? 255 : 0), uint8_t((i & 4) ? 255 : 0), uint8_t((i & 1) ? 255 : 0)};
    Picture sprite = gradient();
    sprite.track_transparency();
    for (size_t i = 0; i < 64 * 10; ++i)  // the top ten lines transparent
        sprite.opaque[i] = 0;

    PaletteRequest keep;
    for (int e = 0; e < 16; ++e)
        keep.kept.push_back({e, system[size_t(e)]});
    SharedPalette kept = shared({gradient()}, keep);
    for (int e = 0; e < 16; ++e)
        EXPECT_EQ(kept.colours[size_t(e)], system[size_t(e)]) << "kept entry " << e;

    PaletteRequest clear;
    clear.transparent = 200;
    SharedPalette transparent = shared({sprite}, clear);
    for (size_t i = 0; i < transparent.numbers[0].size(); ++i)
        ASSERT_EQ(transparent.numbers[0][i] == 200, i < 64 * 10) << "pixel " << i;
    EXPECT_EQ(transparent.colours[200], pictures::transparent_entry_colour);

    PaletteRequest levels;
    levels.sixteen_levels = true;
    levels.kept = {{3, {1, 2, 3}}};  // kept as it is, off the levels
    SharedPalette on_levels = shared({gradient()}, levels);
    for (size_t e = 0; e < 256; ++e) {
        Rgb c = on_levels.colours[e];
        if (e == 3)
            continue;
        ASSERT_TRUE(c.red % 17 == 0 && c.green % 17 == 0 && c.blue % 17 == 0) << "entry " << e;
    }
    EXPECT_EQ(on_levels.colours[3], (Rgb{1, 2, 3}));
    // Each gun to the nearest of the 16 levels n x 17, not the one below: 15, 14 and 13 above
    // a level go up to the next.
    Picture flat = true_colour(8, 8, [](int, int) { return Rgb{100, 150, 200}; });
    SharedPalette rounded = shared({flat}, levels);
    EXPECT_EQ(rounded.colours[rounded.numbers[0][0]], (Rgb{102, 153, 204}));
    // Pictures that share a palette on the levels already keep their numbers; an entry their
    // file defines but no pixel draws is put on the levels too.
    Picture on_levels_already = indexed(4, 4, {{0, 17, 34}, {20, 40, 200}}, [](int, int) { return 0; });
    SharedPalette as_they_are = shared({on_levels_already}, levels);
    EXPECT_EQ(as_they_are.numbers[0], on_levels_already.pixels);
    EXPECT_EQ(as_they_are.colours[0], (Rgb{0, 17, 34}));
    EXPECT_EQ(as_they_are.colours[1], (Rgb{17, 34, 204}));

    // Without dithering each colour has one number wherever it stands (tiles of one gradient).
    PaletteRequest few;
    few.colours = 12;
    few.dither = false;
    Picture tiles = true_colour(64, 64, [](int x, int y) { return Rgb{uint8_t(x % 16 * 16), uint8_t(y % 16 * 16), 128}; });
    SharedPalette twelve = shared({tiles}, few);
    ASSERT_EQ(twelve.colours.size(), 12u);
    for (size_t i = 0; i < twelve.numbers[0].size(); ++i) {
        ASSERT_LT(twelve.numbers[0][i], 12);
        size_t x = i % 64, y = i / 64;
        ASSERT_EQ(twelve.numbers[0][i], twelve.numbers[0][(y % 16) * 64 + x % 16]) << "pixel " << i;
    }
}

TEST(PictureQuality, IsThePeakSignalToNoiseRatioOfPremultipliedColoursAndAlpha)
{
    Picture source = true_colour(2, 1, [](int x, int) { return x == 0 ? Rgb{10, 20, 30} : Rgb{100, 100, 100}; });
    std::vector<Rgb> palette = {{12, 20, 30}, {100, 100, 100}};
    // Errors 2 on one gun of one pixel: 4 over 2 pixels x 4 channels, 10 log10(255^2 / 0.5).
    EXPECT_NEAR(tovpal::alpha_weighted_psnr(source, {0, 1}, palette, std::nullopt), 51.1411, 1e-3);
    EXPECT_TRUE(std::isinf(tovpal::alpha_weighted_psnr(source, {0, 1}, {{10, 20, 30}, {100, 100, 100}}, std::nullopt)));
    // A clear source pixel against a clear result costs nothing; against an opaque one its
    // colour and alpha: 100^2 x 3 + 255^2 over 8.
    source.track_transparency();
    source.opaque[1] = 0;
    EXPECT_TRUE(std::isinf(tovpal::alpha_weighted_psnr(source, {0, 1}, {{10, 20, 30}, {100, 100, 100}}, 1)));
    EXPECT_NEAR(tovpal::alpha_weighted_psnr(source, {0, 1}, {{10, 20, 30}, {100, 100, 100}}, std::nullopt),
                10 * std::log10(255.0 * 255.0 / ((3 * 100.0 * 100.0 + 255.0 * 255.0) / 8)), 1e-9);
}

TEST(TovpalOptions, RefusesWhatItCannotUse)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    const Case cases[] = {
        {{"--out", "d"}, "no PICTURE given"},
        {{"a.png"}, "no --out DIR given"},
        {{"--out", "d", "--colours", "1", "a.png"}, "--colours takes 2 to 256, not 1"},
        {{"--out", "d", "--colours", "257", "a.png"}, "--colours takes 2 to 256, not 257"},
        {{"--out", "d", "--keep", "5-3:s.png", "a.png"}, "--keep takes FIRST-LAST:PICTURE"},
        {{"--out", "d", "--keep", "0-15", "a.png"}, "--keep takes FIRST-LAST:PICTURE"},
        {{"--out", "d", "--colours", "16", "--keep", "8-16:s.png", "a.png"}, "reaches past the 16 colours"},
        {{"--out", "d", "--keep", "0-7:s.png", "--keep", "7-9:s.png", "a.png"}, "two --keep ranges share entries"},
        {{"--out", "d", "--keep", "0-15:s.png", "--transparent", "15", "a.png"}, "--transparent 15 is an entry --keep keeps"},
        {{"--out", "d", "--colours", "16", "--transparent", "16", "a.png"}, "--transparent 16 is past the 16 colours"},
        {{"--out", "d", "--levels", "8", "a.png"}, "--levels takes 16"},
        {{"--out", "d", "a.png", "--colours"}, "--colours needs a value"},
        {{"--out", "d", "-x", "a.png"}, "unknown option -x"},
    };
    for (const Case& c : cases) {
        auto parsed = tovpal::parse_options(c.arguments);
        const std::string* problem = std::get_if<std::string>(&parsed);
        ASSERT_TRUE(problem) << c.problem;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
    auto parsed = tovpal::parse_options(std::vector<std::string>{"--keep", "0-15:s.png", "--out", "d", "--", "-a.png", "b.png"});
    const tovpal::Options* options = std::get_if<tovpal::Options>(&parsed);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->pictures, (std::vector<std::string>{"-a.png", "b.png"}));
    ASSERT_EQ(options->keeps.size(), 1u);
    EXPECT_EQ(options->keeps[0].picture, "s.png");
}

struct TovpalRun {
    int exit_code;
    std::string out, err;
};

TovpalRun run_tovpal(const std::vector<std::string>& arguments)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int exit_code = tovpal::run(arguments);
    std::string out = testing::internal::GetCapturedStdout();
    return {exit_code, out, testing::internal::GetCapturedStderr()};
}

void save(const std::string& path, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(pictures::save_file(path, bytes)); }

std::set<std::string> files_in(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(Tovpal, WritesEveryPictureAndThePalette)
{
    pc98::test::TempDir folder;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4; ++i)
        rgba.insert(rgba.end(), {step(i).red, step(i).green, step(i).blue, 255});
    save(folder / "a.png", pictures::encode_png_rgba(2, 2, rgba));
    save(folder / "b.bmp", pictures::encode_bmp(1, 1, {2}, {step(5), step(6), step(7)}));
    TovpalRun run = run_tovpal({"--out", folder / "out", folder / "a.png", folder / "b.bmp"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, folder / "a.png -> " + folder / "out/a.png: 2 x 2, 4 colours, exact\n" +
                           folder / "b.bmp -> " + folder / "out/b.png: 1 x 1, 1 colour, exact\n" +
                           folder / "out/palette.png: the palette, 256 colours\n");
    EXPECT_EQ(files_in(folder / "out"), (std::set<std::string>{"a.png", "b.png", "palette.png"}));
    std::ifstream file(folder / "out/palette.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    pictures::DecodeResult palette = pictures::decode_picture(bytes);
    ASSERT_TRUE(palette) << palette.error;
    ASSERT_EQ(palette.picture.width, 16);
    ASSERT_EQ(palette.picture.height, 16);
    ASSERT_EQ(palette.picture.palette.size(), 256u);
    for (int e = 0; e < 256; ++e)
        EXPECT_EQ(palette.picture.pixels[size_t(e)], e);
}

TEST(Tovpal, AFailedRunWritesNothing)
{
    pc98::test::TempDir folder;
    save(folder / "a.png", pictures::encode_png_rgba(1, 1, std::vector<uint8_t>{1, 2, 3, 255}));
    save(folder / "eight.png", pictures::encode_png_indexed({1, 1, 8, {0}, std::vector<pictures::Rgb>(8), {}, false, std::nullopt}));
    folder.write("bad.png", "not a picture");
    folder.write("out/old.txt", "kept");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{folder / "a.png", folder / "bad.png"}, "tovpal: " + folder / "bad.png: "},
        {{folder / "a.png", folder / "gone.png"}, "tovpal: " + folder / "gone.png: no such file"},
        {{"--keep", "0-15:" + folder / "eight.png", folder / "a.png"}, "its palette has 8 entries (0 to 7)"},
        {{folder / "a.png", folder / "sub/a.gif"}, "another picture (or the palette) is written as"},
        {{folder / "palette.gif"}, "another picture (or the palette) is written as"},
        {{}, "tovpal: no PICTURE given"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--out", folder / "out"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        TovpalRun run = run_tovpal(arguments);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(files_in(folder / "out"), std::set<std::string>{"old.txt"}) << c.message;
    }
    // A picture made in its own folder would replace it.
    TovpalRun own = run_tovpal({"--out", folder.path(), folder / "a.png"});
    EXPECT_EQ(own.exit_code, 1);
    EXPECT_NE(own.err.find("it would be replaced by the picture made from it"), std::string::npos) << own.err;
}

} // namespace
