// The file: "Pi", a comment up to 1Ah, filler up to a zero byte, the mode (bit 7: no palette,
// the default one), the dot ratio n:m, the bits per dot (4 or 8), a 4-byte machine code, the
// length and bytes of machine data, width and height (numbers big-endian), the palette (R, G,
// B per entry) and the bit stream, most significant bit first.
//
// The stream runs over the dots in order, line after line, two dots at a time. Two colours
// first fill the two virtual lines above the picture; then come position codes, each followed
// by a length (in 2-dot units) to copy from that position, unless it repeats the code before
// it: then colours follow, two at a time, each pair followed by a bit that says whether another
// pair comes. A colour is coded as its place in a most-recent-first list kept for the colour of
// the dot to its left.
#include "pictures/pi_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "pictures/bit_stream.h"
#include "pictures/byte_fields.h"
#include "pictures/pc98_picture.h"

namespace pictures {
namespace {

constexpr uint8_t end_of_comment = 0x1A;
constexpr uint8_t mode_default_palette = 0x80;
constexpr int colours_run = -1;  // "previous position" after a colour run: none

// For each left colour, the colours from the most recent: initially c, c - 1, c - 2, ...
class ColourLists {
public:
    explicit ColourLists(int colours) : colours_(colours), lists_(size_t(colours) * colours)
    {
        for (int c = 0; c < colours; ++c)
            for (int k = 0; k < colours; ++k)
                lists_[size_t(c) * colours + k] = uint8_t((c - k + colours) % colours);
    }
    // The colour at `place` of the list for `left`, moved to its front.
    uint8_t take(uint8_t left, int place)
    {
        uint8_t* list = &lists_[size_t(left) * colours_];
        uint8_t colour = list[place];
        std::memmove(list + 1, list, size_t(place));
        list[0] = colour;
        return colour;
    }

private:
    int colours_;
    std::vector<uint8_t> lists_;
};

// 1x: 0-1; 00x: 2-3; 010xx: 4-7; 16 colours: 011xxx: 8-15; 256 colours: 0110xxx: 8-15,
// 01110xxxx: 16-31 ... 0111110xxxxxx: 64-127, 0111111xxxxxxx: 128-255.
int read_place(BitStream& in, int colours)
{
    if (in.bit())
        return int(in.bits(1));
    if (!in.bit())
        return 2 + int(in.bits(1));
    const int most_ones = colours == 256 ? 6 : 2;
    int ones = 1;
    while (ones < most_ones && in.bit())
        ++ones;
    return (1 << (ones + 1)) + int(in.bits(ones + 1));
}

// 00: 0, 01: 1, 10: 2, 110: 3, 111: 4.
int read_position(BitStream& in)
{
    uint32_t first = in.bits(2);
    if (first < 3)
        return int(first);
    return 3 + int(in.bit());
}

// 0: 1; 10x: 2-3; 110xx: 4-7; 1110xxx: 8-15; and so on.
std::optional<uint64_t> read_length(BitStream& in)
{
    int ones = 0;
    while (in.bit())
        if (++ones > 40)
            return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < ones; ++i)
        value = value << 1 | in.bit();
    return (uint64_t(1) << ones) + value;
}

struct PiHeader {
    uint8_t mode = 0, ratio_n = 0, ratio_m = 0, bits_per_dot = 0;
    int width = 0, height = 0;
    size_t palette_at = 0, data_at = 0;
    int colours() const { return 1 << bits_per_dot; }
    bool two_to_one() const { return ratio_m != 0 && ratio_n == 2 * ratio_m; }
};

std::string read_header(std::span<const uint8_t> b, PiHeader& h, std::string& text)
{
    auto eof = std::find(b.begin() + std::min<size_t>(2, b.size()), b.end(), end_of_comment);
    std::string comment(b.begin() + std::min<size_t>(2, b.size()), eof);
    std::pair<const char*, std::string> texts[] = {{"comment", comment}};
    text = labelled_texts(texts);
    if (eof == b.end())
        return "Pi: the comment has no end (no 1Ah byte)";
    auto zero = std::find(eof + 1, b.end(), 0);
    if (zero == b.end())
        return "Pi: the comment has no end (no zero byte)";
    size_t at = size_t(zero - b.begin()) + 1;
    if (b.size() - at < 10)
        return "Pi: the file ends inside its header";
    h.mode = b[at], h.ratio_n = b[at + 1], h.ratio_m = b[at + 2], h.bits_per_dot = b[at + 3];
    size_t machine_data = be16(b, at + 8);
    at += 10;
    if (h.bits_per_dot != 4 && h.bits_per_dot != 8)
        return "Pi: " + std::to_string(h.bits_per_dot) + " bits per dot (only 4 and 8 are known)";
    if (b.size() - at < machine_data + 4)
        return "Pi: the file ends inside its header";
    at += machine_data;
    h.width = be16(b, at), h.height = be16(b, at + 2);
    at += 4;
    if (h.width == 0 || h.height == 0)
        return "Pi: the picture has no dots";
    if (uint64_t(h.width) * h.height > largest_pc98_picture)
        return "Pi: " + std::to_string(h.width) + " x " + std::to_string(h.height) + " dots is too large";
    h.palette_at = at;
    if (!(h.mode & mode_default_palette))
        at += size_t(h.colours()) * 3;
    if (at > b.size())
        return "Pi: the file ends inside its palette";
    h.data_at = at;
    return {};
}

// 16 colours: bit 0 blue, bit 1 red, bit 2 green, level 7 for 0-7 and 15 for 8-15.
// 256 colours: G (bits 7-5), R (4-2), B (1-0), in steps of 20h, 20h and 40h.
std::vector<Rgb> default_palette(int colours)
{
    std::vector<Rgb> palette(colours);
    for (int i = 0; i < colours; ++i) {
        if (colours == 16) {
            uint8_t level = i < 8 ? 0x77 : 0xFF;
            palette[i] = {uint8_t(i & 2 ? level : 0), uint8_t(i & 4 ? level : 0), uint8_t(i & 1 ? level : 0)};
        } else {
            palette[i] = {uint8_t((i >> 2 & 7) * 0x20), uint8_t((i >> 5 & 7) * 0x20), uint8_t((i & 3) * 0x40)};
        }
    }
    return palette;
}

std::vector<Rgb> read_palette(std::span<const uint8_t> b, const PiHeader& h)
{
    if (h.mode & mode_default_palette)
        return default_palette(h.colours());
    std::vector<Rgb> palette(h.colours());
    for (int i = 0; i < h.colours(); ++i) {
        const uint8_t* p = &b[h.palette_at + 3 * size_t(i)];
        palette[i] = h.colours() == 16 ? Rgb{level_of_16_colour_byte(p[0]), level_of_16_colour_byte(p[1]),
                                             level_of_16_colour_byte(p[2])}
                                       : Rgb{p[0], p[1], p[2]};
    }
    return palette;
}

// The dots, after the two virtual lines (at least 4 dots, for position 0), or why there are none.
std::string decode_dots(std::span<const uint8_t> b, const PiHeader& h, DecodedDots& dots)
{
    const size_t width = size_t(h.width), virtual_dots = std::max<size_t>(2 * width, 4);
    const size_t end = virtual_dots + width * h.height;
    std::vector<uint8_t> buffer(end);
    BitStream in(b.subspan(h.data_at));
    ColourLists lists(h.colours());
    auto colour_after = [&](uint8_t left) { return lists.take(left, read_place(in, h.colours())); };

    uint8_t first = colour_after(0), second = colour_after(first);
    for (size_t i = 0; i < virtual_dots; ++i)
        buffer[i] = i % 2 ? second : first;
    const size_t back[] = {0, width, 2 * width, width - 1, width + 1};

    size_t at = virtual_dots;
    int previous = colours_run;
    while (at < end && !in.ended()) {
        int position = read_position(in);
        if (position == previous) {
            do {
                buffer[at] = colour_after(buffer[at - 1]);
                ++at;
                if (at < end) {
                    buffer[at] = colour_after(buffer[at - 1]);
                    ++at;
                }
            } while (at < end && in.bit());
            previous = colours_run;
            continue;
        }
        std::optional<uint64_t> length = read_length(in);
        if (!length)
            return "Pi: a length code runs on too long";
        size_t from = position == 0 ? (buffer[at - 1] == buffer[at - 2] ? 2 : 4) : back[position];
        if (from == 0)
            return "Pi: position 3 copies a dot onto itself in a picture one dot wide";
        size_t count = size_t(std::min<uint64_t>(*length * 2, end - at));
        for (size_t i = 0; i < count; ++i, ++at)
            buffer[at] = buffer[at - from];
        previous = position;
    }
    if (in.ended())
        return "Pi: the file ends inside the picture (line " + std::to_string((at - virtual_dots) / width) + " of " +
               std::to_string(h.height) + ")";
    dots.width = h.width;
    dots.height = h.height;
    dots.numbers.assign(buffer.begin() + virtual_dots, buffer.end());
    return {};
}

// The dots, then the palette; a Pi picture stands at the screen's top left.
std::string read_body(std::span<const uint8_t> bytes, const PiHeader& h, PictureBody& body)
{
    if (std::string error = decode_dots(bytes, h, body.dots); !error.empty())
        return error;
    body.palette = read_palette(bytes, h);
    body.double_lines = h.two_to_one();
    return {};
}

} // namespace

bool is_pi(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'i';
}

DecodeResult decode_pi(std::span<const uint8_t> bytes)
{
    return decode_pc98_picture<PiHeader>(bytes, read_header, read_body);
}

} // namespace pictures
