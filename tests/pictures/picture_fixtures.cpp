#include "tests/pictures/picture_fixtures.h"

#include <png.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/program.h"
#include "tools/picvu/picvu.h"
#include "tools/tovdump/tovdump.h"

namespace pictures_test {

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("pictures_test_" + std::to_string(getpid()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_text(const std::string& path, const std::string& text)
{
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string read_text(const std::string& path)
{
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<pictures::Rgb> distinct_palette(int count)
{
    std::vector<pictures::Rgb> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({uint8_t(i * 7 + 1), uint8_t(255 - i), uint8_t(i * 3 + 2)});
    return palette;
}

std::vector<uint8_t> png_file(int width, int height, int colour_type, int bit_depth, const std::vector<uint8_t>& rows,
                              const std::vector<uint16_t>& key)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, bit_depth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!key.empty()) {
        png_color_16 colour{};
        colour.gray = key[0];
        if (key.size() == 3)
            colour.red = key[0], colour.green = key[1], colour.blue = key[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    size_t row_bytes = rows.size() / height;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rows[y * row_bytes]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

SpritePart sprite_part(int x) { return x < 8 ? SpritePart::transparent : x == 8 ? SpritePart::outline : SpritePart::fill; }

namespace {

// The sprite's rows with `put(part, row)` appending one pixel's stored bytes.
template <class Put>
std::vector<uint8_t> sprite_rows(Put put)
{
    std::vector<uint8_t> rows;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            put(sprite_part(x), rows);
    return rows;
}

void append16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void append_le(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// BITMAPV5HEADER, BI_BITFIELDS, 32 bits: alpha in the top byte, top-down rows.
std::vector<uint8_t> v5_bmp()
{
    std::vector<uint8_t> pixels = sprite_rows([](SpritePart part, std::vector<uint8_t>& out) {
        uint32_t argb = part == SpritePart::transparent ? 0x00000000 : part == SpritePart::outline ? 0xFF000000 : 0xFFFA0A0A;
        append_le(out, argb, 4);
    });
    std::vector<uint8_t> file = {'B', 'M'};
    uint32_t offset = 14 + 124;
    append_le(file, offset + uint32_t(pixels.size()), 4);
    append_le(file, 0, 4);
    append_le(file, offset, 4);
    append_le(file, 124, 4);
    append_le(file, 16, 4);
    append_le(file, uint32_t(-8), 4);
    append_le(file, 1, 2);
    append_le(file, 32, 2);
    append_le(file, 3, 4);  // BI_BITFIELDS
    append_le(file, uint32_t(pixels.size()), 4);
    append_le(file, 0, 16);  // resolution, colours used, colours important
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        append_le(file, mask, 4);
    file.resize(14 + 124, 0);  // colour space and the rest of the header
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> transparent_sprites()
{
    auto rgba8 = [](uint8_t transparent_alpha, uint8_t opaque_alpha) {
        return sprite_rows([=](SpritePart part, std::vector<uint8_t>& out) {
            if (part == SpritePart::transparent)
                out.insert(out.end(), {0, 0, 0, transparent_alpha});
            else if (part == SpritePart::outline)
                out.insert(out.end(), {0, 0, 0, opaque_alpha});
            else
                out.insert(out.end(), {250, 10, 10, 255});
        });
    };
    std::vector<uint8_t> rgba16 = sprite_rows([](SpritePart part, std::vector<uint8_t>& out) {
        uint16_t red = part == SpritePart::fill ? 250 * 257 : 0, other = part == SpritePart::fill ? 10 * 257 : 0;
        for (uint16_t v : {red, other, other})
            append16(out, v);
        append16(out, part == SpritePart::transparent ? 0x7FFF : part == SpritePart::outline ? 0x8000 : 0xFFFF);
    });
    std::vector<uint8_t> rgb_key = sprite_rows([](SpritePart part, std::vector<uint8_t>& out) {
        if (part == SpritePart::transparent)
            out.insert(out.end(), {255, 0, 255});
        else if (part == SpritePart::outline)
            out.insert(out.end(), {0, 0, 0});
        else
            out.insert(out.end(), {250, 10, 10});
    });
    std::vector<uint8_t> grey_key = sprite_rows([](SpritePart part, std::vector<uint8_t>& out) {
        out.push_back(part == SpritePart::transparent ? 200 : part == SpritePart::outline ? 0 : 100);
    });
    std::vector<uint8_t> grey_alpha = sprite_rows([](SpritePart part, std::vector<uint8_t>& out) {
        out.insert(out.end(), {uint8_t(part == SpritePart::fill ? 100 : 0), uint8_t(part == SpritePart::transparent ? 0 : 255)});
    });
    return {
        {"rgba.png", png_file(16, 8, PNG_COLOR_TYPE_RGBA, 8, rgba8(0, 255))},
        {"rgba-half.png", png_file(16, 8, PNG_COLOR_TYPE_RGBA, 8, rgba8(127, 128))},
        {"rgba16.png", png_file(16, 8, PNG_COLOR_TYPE_RGBA, 16, rgba16)},
        {"rgb-key.png", png_file(16, 8, PNG_COLOR_TYPE_RGB, 8, rgb_key, {255, 0, 255})},
        {"grey-key.png", png_file(16, 8, PNG_COLOR_TYPE_GRAY, 8, grey_key, {200})},
        {"grey-alpha.png", png_file(16, 8, PNG_COLOR_TYPE_GRAY_ALPHA, 8, grey_alpha)},
        {"v5.bmp", v5_bmp()},
    };
}

namespace {

// The machine the picture programs run on here: no extended memory, no sound board, no sound;
// standard output kept in `out`.
pc98::Settings quiet_machine(std::string& out)
{
    pc98::Settings settings;
    settings.xms_kb = 0;
    settings.board86.reset();
    settings.audio = "none";
    settings.console_capture = &out;
    return settings;
}

// Runs `program` on that machine; its exit code, with standard error caught into `err`.
int run_caught(const pc98::Settings& settings, std::string& err, const std::function<void()>& program)
{
    testing::internal::CaptureStderr();
    const int exit_code = pc98::run_program(settings, program);
    err = testing::internal::GetCapturedStderr();
    return exit_code;
}

} // namespace

PicvuRun run_picvu(const std::string& screen_path, std::vector<std::string> arguments)
{
    PicvuRun run;
    pc98::Settings settings = quiet_machine(run.stdout_bytes);
    settings.screen_path = screen_path;
    settings.error_console = pc98::ConsoleEncoding::utf8;  // as a UTF-8 terminal shows it
    run.exit_code = run_caught(settings, run.stderr_text, [&] { picvu::run(arguments); });
    return run;
}

TovdumpRun run_tovdump(std::vector<std::string> arguments)
{
    TovdumpRun run;
    run.exit_code = run_caught(quiet_machine(run.out), run.err, [&] { tovdump::run(arguments); });
    return run;
}

int run_command(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolRun run_tov(const std::filesystem::path& folder, const std::string& tov, const std::string& path,
                const std::string& args)
{
    const std::string command = "cd '" + folder.string() + "' && PATH='" + path + "' PC98_SCREEN='" +
                                (folder / "screen").string() + "' PC98_AUDIO=none '" + tov + "' " + args +
                                " > out.txt 2> err.txt";
    return {run_command(command), read_text((folder / "err.txt").string())};
}

std::vector<uint8_t> screen_pixels(pc98::ScreenFile& screen, int width, int height)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        pixels.insert(pixels.end(), screen.vram() + y * 640, screen.vram() + y * 640 + width);
    return pixels;
}

} // namespace pictures_test
