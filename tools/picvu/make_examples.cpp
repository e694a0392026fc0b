// Writes the example pictures of examples/pictures: make_examples DIRECTORY
//
//   backdrop.png  640 x 480, 8-bit indexed: sky, sun, hills and a house, a 256-entry palette
//   dooropen.png  the same with the house's door open (the pair for a "diff")
//   sprite.png    64 x 64, 8-bit indexed, the backdrop's palette; colour 255 transparent (tRNS)
//   banner.gif    256 x 64, 16 colours of its own, transparent index 0
//   tiles.bmp     128 x 128, 8 bits, a 16-entry palette of its own
//   photo.png     true colour, gradients and soft discs
//   title.pi      Pi, 640 x 200 dots of a 200-line screen (shown as 640 x 400), 16 colours
//   window.mag    MAG, 16 colours of the same palette, a message window at (203, 300)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/pi_writer.h"
#include "pictures/gif_writer.h"
#include "pictures/bmp_writer.h"
#include "pictures/mag_writer.h"
#include "pictures/png_writer.h"

namespace {

using pictures::Rgb;

// The backdrop's palette, in ranges that the drawing uses by name.
constexpr int sky_first = 1, sky_count = 48;         // dark blue at the top to pale cyan
constexpr int ground_first = 49, ground_count = 32;  // greens, lighter towards the front
constexpr int sun_first = 81, sun_count = 16;        // white-yellow centre to orange rim
constexpr int wall = 97, roof = 98, door = 99, door_edge = 100, window_glass = 101, dark = 102;
constexpr int key_colour = 255;                      // magenta: transparent in the sprite

uint8_t ramp(int from, int to, int i, int n) { return uint8_t(from + (to - from) * i / (n - 1)); }

std::vector<Rgb> backdrop_palette()
{
    std::vector<Rgb> p(256);
    for (int i = 0; i < sky_count; ++i)
        p[sky_first + i] = {ramp(16, 150, i, sky_count), ramp(32, 210, i, sky_count), ramp(96, 240, i, sky_count)};
    for (int i = 0; i < ground_count; ++i)
        p[ground_first + i] = {ramp(20, 90, i, ground_count), ramp(70, 180, i, ground_count), ramp(20, 60, i, ground_count)};
    for (int i = 0; i < sun_count; ++i)
        p[sun_first + i] = {255, ramp(250, 140, i, sun_count), ramp(200, 20, i, sun_count)};
    p[wall] = {200, 190, 170};
    p[roof] = {150, 50, 40};
    p[door] = {110, 70, 30};
    p[door_edge] = {60, 35, 15};
    p[window_glass] = {170, 220, 250};
    p[dark] = {20, 15, 10};
    for (int i = dark + 1; i < key_colour; ++i)  // unused by the pictures: a spread of hues
        p[i] = {uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 53)};
    p[key_colour] = {255, 0, 255};
    return p;
}

struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    void set(int x, int y, int c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * width + x] = uint8_t(c);
    }
    void box(int x1, int y1, int x2, int y2, int c)
    {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                set(x, y, c);
    }
};

// The horizon of the hills at column x.
int horizon(int x) { return 300 + int(18 * std::sin(x / 70.0) + 9 * std::sin(x / 23.0)); }

Canvas backdrop(bool door_open)
{
    Canvas c(640, 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int h = horizon(x);
            if (y < h)
                c.set(x, y, sky_first + y * sky_count / 320);
            else
                c.set(x, y, ground_first + std::min(ground_count - 1, (y - h) * ground_count / (480 - h + 1)));
        }
    for (int y = 20; y < 180; ++y)  // the sun, in rings
        for (int x = 440; x < 600; ++x) {
            double r = std::hypot(x - 520, y - 100);
            if (r < 60)
                c.set(x, y, sun_first + int(r * sun_count / 60));
        }
    c.box(80, 220, 279, 399, wall);
    for (int y = 150; y < 220; ++y)  // the roof
        c.box(180 - (y - 150) * 110 / 70, y, 179 + (y - 150) * 110 / 70, y, roof);
    c.box(110, 250, 159, 299, window_glass);
    c.box(210, 310, 259, 399, door_open ? dark : door);
    if (door_open)
        c.box(210, 310, 217, 399, door_edge);  // the door seen edge-on
    else
        c.set(250, 355, door_edge);  // the handle
    return c;
}

Canvas sprite()
{
    Canvas c(64, 64, key_colour);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double r = std::hypot(x - 31.5, y - 31.5);
            double shine = std::hypot(x - 24.0, y - 22.0);
            if (r < 27)
                c.set(x, y, sun_first + std::min(sun_count - 1, int(shine * sun_count / 40)));
            else if (r < 30)
                c.set(x, y, dark);
        }
    return c;
}

// Block letters "TOV" on a transparent ground, in reds to yellows.
pictures::GifPicture banner()
{
    static const char* letters[] = {
        "#####..###..#...#",
        "..#...#...#.#...#",
        "..#...#...#.#...#",
        "..#...#...#..#.#.",
        "..#....###....#..",
    };
    pictures::GifPicture g{256, 64, std::vector<uint8_t>(256 * 64, 0), {}, 0, false};
    g.palette.push_back({0, 0, 0});
    for (int i = 1; i < 16; ++i)
        g.palette.push_back({uint8_t(200 + i * 3), uint8_t(i * 16), uint8_t(i * 4)});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            int row = (y - 7) / 10, column = (x - 43) / 10;
            if (y >= 7 && x >= 43 && row < 5 && column < 17 && letters[row][column] == '#')
                g.pixels[size_t(y) * 256 + x] = uint8_t(1 + (y * 15) / 64);
        }
    return g;
}

std::vector<uint8_t> tiles(std::vector<Rgb>& palette)
{
    for (int i = 0; i < 16; ++i)
        palette.push_back({uint8_t(i * 17), uint8_t(255 - i * 12), uint8_t((i * 80) % 256)});
    std::vector<uint8_t> pixels(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            pixels[size_t(y) * 128 + x] = uint8_t(((x / 16 + y / 16) % 2) * 8 + ((x + y) / 4) % 8);
    return pixels;
}

// Red across, green down, blue in soft discs.
std::vector<uint8_t> photo(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double d1 = std::hypot(x - width * 0.3, y - height * 0.4) / (width * 0.3);
            double d2 = std::hypot(x - width * 0.75, y - height * 0.7) / (width * 0.2);
            double blue = 255 * std::max(0.0, 1 - d1 * d1) + 180 * std::max(0.0, 1 - d2 * d2);
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(40 + 200 * x / (width - 1));
            p[1] = uint8_t(30 + 180 * y / (height - 1));
            p[2] = uint8_t(std::min(255.0, 40 + blue));
            p[3] = 255;
        }
    return rgba;
}

pictures::IndexedPng indexed_png(const Canvas& c, const std::vector<Rgb>& palette)
{
    return {c.width, c.height, 8, c.pixels, palette, {}, false};
}

bool save(const std::string& directory, const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = directory + "/" + name;
    if (pictures::save_file(path, bytes))
        return true;
    std::fprintf(stderr, "make_examples: %s: cannot be written\n", path.c_str());
    return false;
}

// The 16 colours of the PC-98 pictures, as 4-bit levels (n x 17).
std::vector<Rgb> pc98_palette()
{
    const int levels[16][3] = {{0, 0, 0},    {0, 0, 7},    {0, 3, 10},  {2, 6, 13},  {6, 10, 15}, {12, 14, 15},
                               {1, 5, 1},    {3, 8, 2},    {6, 11, 3},  {15, 15, 9}, {15, 11, 3}, {11, 4, 2},
                               {5, 3, 2},    {9, 9, 10},   {13, 13, 13}, {15, 15, 15}};
    std::vector<Rgb> p;
    for (const auto& l : levels)
        p.push_back({uint8_t(l[0] * 17), uint8_t(l[1] * 17), uint8_t(l[2] * 17)});
    return p;
}

// Night sky over hills and a moon, dithered in the PC-98 way: 640 x 200.
std::vector<uint8_t> title_dots()
{
    Canvas c(640, 200, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            int band = y * 5 / 140;  // sky colours 1 to 5 downwards
            bool dither = (x + y) % 2 == 0 && (y * 5 % 140) > 70;
            int colour = 1 + std::min(4, band + (dither ? 1 : 0));
            double hill = 150 + 20 * std::sin(x / 70.0) + 10 * std::sin(x / 23.0);
            if (y > hill)
                colour = 6 + ((x / 3 + y) % 7 == 0) + (y > hill + 25);
            int dx = x - 480, dy = y - 50;
            if (dx * dx + 4 * dy * dy < 900)
                colour = dx * dx + 4 * dy * dy < 700 ? 9 : 10;
            if (y < 120 && (x * 7 + y * 13) % 997 == 0)
                colour = 15;
            c.set(x, y, colour);
        }
    return c.pixels;
}

// A framed message window, 240 x 80.
std::vector<uint8_t> window_dots()
{
    Canvas c(240, 80, 1);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            bool frame = x < 3 || y < 3 || x >= 237 || y >= 77;
            bool inner = x == 4 || y == 4 || x == 235 || y == 75;
            bool text = y >= 20 && y < 60 && (y - 20) % 14 < 9 && x >= 16 && x < 220 && (x / 3 + y / 2) % 5 != 0 &&
                        (x / 12) % 4 != 3;
            c.set(x, y, frame ? 14 : inner ? 13 : text ? 15 : 2);
        }
    return c.pixels;
}

std::vector<uint8_t> window_mag()
{
    pictures::MagPicture mag{203, 300, 203 + 239, 379, window_dots(), false, {}, "make_examples", "window"};
    std::vector<Rgb> palette = pc98_palette();
    for (int i = 0; i < 16; ++i)
        mag.palette[i] = {palette[i].red, palette[i].green, palette[i].blue};
    return pictures::encode_mag(mag);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_examples DIRECTORY\n", stderr);
        return 1;
    }
    std::string dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::vector<Rgb> palette = backdrop_palette();

    pictures::IndexedPng ball = indexed_png(sprite(), palette);
    ball.alphas.assign(256, 255);
    ball.alphas[key_colour] = 0;

    std::vector<Rgb> tile_palette;
    std::vector<uint8_t> tile_pixels = tiles(tile_palette);

    bool ok = save(dir, "backdrop.png", pictures::encode_png_indexed(indexed_png(backdrop(false), palette))) &&
              save(dir, "dooropen.png", pictures::encode_png_indexed(indexed_png(backdrop(true), palette))) &&
              save(dir, "sprite.png", pictures::encode_png_indexed(ball)) &&
              save(dir, "banner.gif", pictures::encode_gif(banner())) &&
              save(dir, "tiles.bmp", pictures::encode_bmp(128, 128, tile_pixels, tile_palette)) &&
              save(dir, "photo.png", pictures::encode_png_rgba(240, 160, photo(240, 160))) &&
              save(dir, "title.pi", pictures::encode_pi(640, 200, title_dots(), pc98_palette(), "title", true)) &&
              save(dir, "window.mag", window_mag());
    return ok ? 0 : 1;
}
