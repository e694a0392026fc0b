#include "tests/embed/test_packs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "codec/geometry.h"
#include "codec/picture_encoder.h"
#include "tests/pictures/pack_bytes.h"
#include "tests/platform/temp_dir.h"

namespace embed_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- Packs assembled field by field ----

using pictures_test::PackBytes;

// `count` bytes from `random`: palette colours, sound data.
Bytes random_bytes(size_t count, std::mt19937& random)
{
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

struct Picture {
    Bytes pixels = Bytes(codec::screen_bytes, 0);
    Bytes masks = Bytes(codec::mask_bytes, codec::none_drawn);
};

// `pixel` inside the rectangle, its pairs masked as the capture does at the rectangle's edges,
// and inside it a pair in every `hole_per_mille` thousand given a random mask.
Picture picture(int x1, int y1, int x2, int y2, const std::function<uint8_t(int, int)>& pixel, int hole_per_mille,
                std::mt19937& random)
{
    Picture p;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            p.pixels[y * 640 + x] = pixel(x, y);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            uint8_t& mask = p.masks[(y * 640 + x) / 2];
            mask &= x % 2 ? uint8_t(~codec::right_hidden) : uint8_t(~codec::left_hidden);
        }
    for (uint8_t& mask : p.masks)
        if (mask != codec::none_drawn && int(random() % 1000) < hole_per_mille)
            mask = uint8_t(mask | random() % 4);
    return p;
}

// A stored name list: the names with their terminators, then a zero byte.
std::string names(const std::string& list) { return list + '\0'; }

Bytes encoded(const Picture& p)
{
    Bytes output(0x10000);
    const auto length = codec::encode_picture(p.pixels.data(), p.masks.data(), output.data());
    EXPECT_TRUE(length) << "a test picture does not fit a stream";
    output.resize(length ? *length : 0);
    return output;
}

NamedPack assembled_graphics()
{
    std::mt19937 random(11);
    PackBytes pack;
    pack.header("thirty-one bytes of title here!").description("");
    auto stripes = [](int x, int y) { return uint8_t((x / 7 + y / 5) % 40); };
    auto noise = [&](int, int) { return uint8_t(random() % 60); };
    auto lines = [](int x, int y) { return uint8_t(y % 8 < 4 ? x % 5 : (x * 7 + y) % 50); };
    auto diagonal = [](int x, int y) { return uint8_t((x + y) % 37); };
    auto single = [](int, int) { return uint8_t(200); };
    pack.image_record(1, names("s.png;"), 0, 0, 639, 479, encoded(picture(0, 0, 639, 479, stripes, 0, random)), 0);
    pack.image_record(2, names("n.png;"), 17, 33, 216, 182, encoded(picture(17, 33, 216, 182, noise, 100, random)), 7);
    pack.image_record(1, names("l.png;"), 0, 0, 639, 159, encoded(picture(0, 0, 639, 159, lines, 3, random)), 65535);
    pack.image_record(1, names(""), 5, 10, 5, 10, encoded(picture(5, 10, 5, 10, single, 0, random)), 0);
    pack.image_record(1, names("a.png:b.png;"), 1, 1, 638, 478, encoded(picture(1, 1, 638, 478, single, 0, random)), 2);
    pack.image_record(3, names("a.png;") + names("b.png;"), 0, 95, 319, 205,
               encoded(picture(0, 95, 319, 205, diagonal, 990, random)), 3);
    return {"assembled.tov", pack.bytes};
}

NamedPack assembled_palettes()
{
    std::mt19937 random(12);
    PackBytes pack;
    pack.header("palettes").description("two lines\r\nof text\r\n");
    auto palette = [&](const std::string& list, int first, int count) {
        pack.palette_record(names(list), uint16_t(3 * first), random_bytes(size_t(3 * count), random));
    };
    palette("a.png;", 250, 10);  // entries 250 to 255, then 0 to 3
    palette("", 16, 0);
    palette("b.bmp;", 0, 256);
    palette("c.gif;", 255, 256);
    palette("*;", 16, 16);
    return {"palettes.tov", pack.bytes};
}

NamedPack assembled_sounds()
{
    std::mt19937 random(13);
    PackBytes pack;
    pack.text("ROZ").text("", 5).text("an author of thirty-two bytes!!!", 32);
    auto record = [&](uint8_t format, const std::string& name, uint16_t rate, const Bytes& data) {
        pack.u8(format).text(name, 16).u16(rate).u32(uint32_t(data.size())).raw(data);
    };
    auto noise = [&](size_t size) { return random_bytes(size, random); };
    record(0, "odd.wav", 8000, noise(1));
    record(1, "sixteen-bytes.wa", 44100, noise(3001));
    record(2, "forced.wav", 11025, noise(513));
    record(3, "", 2000, Bytes(700, 0x77));   // up to the step limit and the predictor's top
    record(1, "down.wav", 16000, Bytes(300, 0xFF));
    record(0, "empty.wav", 22050, {});
    return {"assembled.roz", pack.bytes};
}

// ---- Packs built by the real programs ----

std::string shell_quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs tov in `folder` on `script`, with the example pictures beside it.
Bytes built_with_tov(const std::string& name, const std::string& script, const std::string& pack_name)
{
    const pc98::test::TempDir folder;
    fs::copy(fs::path(SOURCE_DIR) / "examples" / "pictures", folder / "pictures");
    folder.write("build.mak", script);
    const std::string command = "cd " + shell_quoted(folder / "pictures") + " && PATH=" + shell_quoted(PROGRAMS_DIR) +
                                ":\"$PATH\" PC98_SCREEN=" + shell_quoted(folder / "screen") + " PC98_AUDIO=none " +
                                shell_quoted(fs::path(PROGRAMS_DIR) / "tov") + " ../build.mak > ../log.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "tov on " << name;
    return read_file(folder / pack_name);
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

Bytes example_bytes(const std::string& script_name, const std::string& pack_name)
{
    const Bytes script = read_file(SOURCE_DIR "/examples/" + script_name);
    return built_with_tov(pack_name, std::string(script.begin(), script.end()), pack_name);
}

// Odd rectangles, a palette range that wraps at 256, an empty one, a transparent colour 0, a
// difference across band edges, a list with no picture.
Bytes other_paths_bytes()
{
    return built_with_tov("other", crlf({"TOV other paths", "..\\other.tov", "other paths", "a line", ".",
                                         "pal250 10 backdrop.png;", "clear0 5,10,5,10: sprite.png;",
                                         "norm1,1,638,478: photo.png;", "diff3,97,601,303: backdrop.png; dooropen.png;",
                                         "pal0 0 tiles.bmp;", "clear255 0,0,639,479: backdrop.png:sprite.png;",
                                         "norm0,0,639,479: ;", "end"}),
                          "other.tov");
}

} // namespace

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

const NamedPack& example_pack()
{
    static const NamedPack pack{"example demo.tov", example_bytes("demo.mak", "demo.tov")};
    return pack;
}

const std::vector<NamedPack>& test_packs()
{
    static const std::vector<NamedPack> packs = [] {
        std::vector<NamedPack> all;
        for (const char* bundled : {"examples/sounds/example.roz", "fuzz/pictures/corpus/pack/demo.tov",
                                    "fuzz/pictures/corpus/pack/two_records.tov", "fuzz/inspector/corpus/header_only.roz",
                                    "fuzz/inspector/corpus/two_samples.roz"})
            all.push_back({bundled, read_file(std::string(SOURCE_DIR "/") + bundled)});
        all.push_back(example_pack());
        all.push_back({"example pc98.tov", example_bytes("pc98.mak", "pc98.tov")});
        all.push_back({"other paths other.tov", other_paths_bytes()});
        all.push_back(assembled_graphics());
        all.push_back(assembled_palettes());
        all.push_back(assembled_sounds());
        return all;
    }();
    return packs;
}

} // namespace embed_test
