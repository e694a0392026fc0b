// The file: "MAKI01A " or "MAKI01B ", a 4-byte machine code, a 20-byte user name, then big-endian
// words: the sizes of flag B, pixel data A and pixel data B, an extension flag (0), the start
// (0, 0) and the size (640, 400); the palette (G, R, B per entry, the level in the high nibble);
// flag A (1000 bytes), flag B, pixel data A, pixel data B.
// The screen is 320 bytes a line (two dots a byte) in blocks of 4 bytes by 4 lines. Flag A has a
// bit per block, line of blocks after line of blocks; a set bit takes the next word of flag B,
// whose bits from the most significant say, for the block's 16 bytes line after line, which
// take a byte of pixel data and which are 0. The bytes taken are filled line after line, left
// to right, from pixel data A for the upper 200 lines and B for the lower ones. Each line is
// then XORed with the line 2 (MAKI01A) or 4 (MAKI01B) above it.
#include "pictures/maki_reader.h"

#include <cstring>

#include "pictures/byte_fields.h"
#include "pictures/pc98_picture.h"

namespace pictures {
namespace {

constexpr size_t signature_size = 8;
constexpr size_t user_name_at = 12, header_at = 32, palette_at = 48, flag_a_at = 96, flag_a_size = 1000;
constexpr int width = 640, height = 400;
constexpr int line_bytes = width / 2, block_bytes = 4, block_lines = 4;
constexpr int blocks_across = line_bytes / block_bytes;

struct MakiHeader {
    int xor_distance = 0;  // lines
    size_t flag_b_size = 0, pixels_a_size = 0, pixels_b_size = 0;
};

std::string read_header(std::span<const uint8_t> b, MakiHeader& h, std::string& text)
{
    if (b.size() < flag_a_at)
        return "MAKI01: the file ends inside its header";
    const std::string user = trimmed(b.subspan(user_name_at, header_at - user_name_at));
    std::pair<const char*, std::string> texts[] = {{"user", user}};
    text = labelled_texts(texts);
    h.xor_distance = b[6] == 'B' ? 4 : 2;
    h.flag_b_size = be16(b, header_at), h.pixels_a_size = be16(b, header_at + 2), h.pixels_b_size = be16(b, header_at + 4);
    uint16_t extension = be16(b, header_at + 6), x = be16(b, header_at + 8), y = be16(b, header_at + 10);
    uint16_t w = be16(b, header_at + 12), hgt = be16(b, header_at + 14);
    if (extension != 0)
        return "MAKI01: extension flag " + std::to_string(extension) + " is not known";
    if (x != 0 || y != 0 || w != width || hgt != height)
        return "MAKI01: a picture at (" + std::to_string(x) + "," + std::to_string(y) + ") of " + std::to_string(w) +
               " x " + std::to_string(hgt) + " (only 640 x 400 at the top left is known)";
    if (b.size() - flag_a_at < flag_a_size + h.flag_b_size + h.pixels_a_size + h.pixels_b_size)
        return "MAKI01: the file ends inside the picture";
    return {};
}

std::vector<Rgb> read_palette(std::span<const uint8_t> b)
{
    std::vector<Rgb> palette(16);
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint8_t* grb = &b[palette_at + 3 * i];
        palette[i] = {level_of_16_colour_byte(grb[1]), level_of_16_colour_byte(grb[0]), level_of_16_colour_byte(grb[2])};
    }
    return palette;
}

std::string read_body(std::span<const uint8_t> b, const MakiHeader& h, PictureBody& body)
{
    std::span<const uint8_t> flag_a = b.subspan(flag_a_at, flag_a_size);
    std::span<const uint8_t> flag_b = b.subspan(flag_a_at + flag_a_size, h.flag_b_size);
    std::span<const uint8_t> pixels[2] = {b.subspan(flag_a_at + flag_a_size + h.flag_b_size, h.pixels_a_size),
                                          b.subspan(flag_a_at + flag_a_size + h.flag_b_size + h.pixels_a_size,
                                                    h.pixels_b_size)};
    // Which bytes of the screen take a byte of pixel data.
    std::vector<uint8_t> taken(size_t(line_bytes) * height, 0);
    size_t flag_b_at = 0;
    for (int block = 0; block < blocks_across * (height / block_lines); ++block) {
        if (!(flag_a[size_t(block) / 8] & (0x80 >> (block % 8))))
            continue;
        if (flag_b.size() - flag_b_at < 2)
            return "MAKI01: flag A asks for more of flag B than its " + std::to_string(h.flag_b_size) + " bytes";
        uint16_t mask = be16(flag_b, flag_b_at);
        flag_b_at += 2;
        int top = block / blocks_across * block_lines, left = block % blocks_across * block_bytes;
        for (int i = 0; i < block_bytes * block_lines; ++i)
            taken[size_t(top + i / block_bytes) * line_bytes + size_t(left + i % block_bytes)] = (mask >> (15 - i)) & 1;
    }
    // The pixel data fills them in screen order.
    std::vector<uint8_t> bytes(taken.size(), 0);
    size_t pixels_at[2] = {0, 0};
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (!taken[at])
            continue;
        int half = at < bytes.size() / 2 ? 0 : 1;
        if (pixels_at[half] == pixels[half].size())
            return std::string("MAKI01: the flags ask for more of pixel data ") + (half ? "B" : "A") + " than its " +
                   std::to_string(pixels[half].size()) + " bytes";
        bytes[at] = pixels[half][pixels_at[half]++];
    }
    for (size_t at = size_t(h.xor_distance) * line_bytes; at < bytes.size(); ++at)
        bytes[at] ^= bytes[at - size_t(h.xor_distance) * line_bytes];
    body.dots.width = width, body.dots.height = height;
    body.dots.numbers.resize(size_t(width) * height);
    for (size_t i = 0; i < bytes.size(); ++i) {
        body.dots.numbers[2 * i] = bytes[i] >> 4;
        body.dots.numbers[2 * i + 1] = bytes[i] & 0x0F;
    }
    body.palette = read_palette(b);
    return {};
}

} // namespace

bool is_maki(std::span<const uint8_t> bytes)
{
    return bytes.size() >= signature_size &&
           (std::memcmp(bytes.data(), "MAKI01A ", signature_size) == 0 ||
            std::memcmp(bytes.data(), "MAKI01B ", signature_size) == 0);
}

DecodeResult decode_maki(std::span<const uint8_t> bytes)
{
    return decode_pc98_picture<MakiHeader>(bytes, read_header, read_body);
}

} // namespace pictures
