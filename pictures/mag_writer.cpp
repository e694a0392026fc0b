// A line's data runs from the left edge rounded down to a whole flag byte (8 dots in 16
// colours, 4 in 256) to the right edge rounded up, padded with colour 0. Each 2-byte word is
// either copied from the first of the 15 places (left and above) that holds the same bytes, or
// stored; the flag nibbles that say so are XORed with the line above's, and only the flag bytes
// that change are stored (flag B), one bit for each in flag A.
#include "pictures/mag_writer.h"

#include <algorithm>
#include <cstring>

#include "pictures/byte_fields.h"

namespace pictures {
namespace {

constexpr uint8_t mode_256_colours = 0x80;
constexpr size_t user_name_size = 18;
constexpr uint8_t end_of_text = 0x1A;

// Where flag n copies from: words to the left, lines up (flag 0: a stored word).
constexpr int copy_left[16] = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr int copy_up[16] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};
// The places tried, nearest first.
constexpr int tried[15] = {4, 1, 6, 2, 5, 8, 9, 3, 7, 12, 10, 11, 15, 13, 14};

struct Layout {
    int dots_per_byte, left, right;
    size_t line_bytes;
};

Layout layout_of(const MagPicture& p)
{
    Layout l;
    l.dots_per_byte = p.colours_256 ? 1 : 2;
    int unit = 4 * l.dots_per_byte;
    l.left = p.x1 & ~(unit - 1);
    l.right = p.x2 | (unit - 1);
    l.line_bytes = size_t(l.right - l.left + 1) / l.dots_per_byte;
    return l;
}

// The lines' data bytes, padding included.
std::vector<uint8_t> data_bytes(const MagPicture& p, const Layout& l)
{
    const int width = p.x2 - p.x1 + 1, lines = p.y2 - p.y1 + 1;
    std::vector<uint8_t> data(l.line_bytes * lines, 0);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x) {
            int dot = p.x1 - l.left + x;
            uint8_t number = p.numbers[size_t(y) * width + x];
            uint8_t& byte = data[y * l.line_bytes + dot / l.dots_per_byte];
            byte = p.colours_256 ? number : uint8_t(byte | (dot % 2 ? number & 0x0F : number << 4));
        }
    return data;
}

struct Encoded {
    std::vector<uint8_t> flag_a, flag_b, pixels;
};

Encoded encode_data(const std::vector<uint8_t>& data, size_t line_bytes)
{
    Encoded e;
    const size_t flags_per_line = line_bytes / 4, lines = data.size() / line_bytes;
    std::vector<uint8_t> previous(flags_per_line, 0);
    size_t bit = 0;
    for (size_t y = 0; y < lines; ++y)
        for (size_t i = 0; i < flags_per_line; ++i) {
            uint8_t flags = 0;
            for (int half = 0; half < 2; ++half) {
                size_t in_line = i * 4 + half * 2, at = y * line_bytes + in_line;
                int chosen = 0;
                for (int n : tried) {
                    size_t back = size_t(copy_up[n]) * line_bytes + size_t(copy_left[n]) * 2;
                    // Never from before the first line, nor from the line above's end.
                    bool inside = size_t(copy_up[n]) <= y && size_t(copy_left[n]) * 2 <= in_line;
                    if (inside && std::memcmp(&data[at], &data[at - back], 2) == 0) {
                        chosen = n;
                        break;
                    }
                }
                if (chosen == 0)
                    e.pixels.insert(e.pixels.end(), {data[at], data[at + 1]});
                flags = uint8_t(flags << 4 | chosen);
            }
            uint8_t change = flags ^ previous[i];
            previous[i] = flags;
            if (bit % 8 == 0)
                e.flag_a.push_back(0);
            if (change != 0) {
                e.flag_a.back() |= uint8_t(0x80 >> (bit % 8));
                e.flag_b.push_back(change);
            }
            ++bit;
        }
    return e;
}

} // namespace

std::vector<uint8_t> encode_mag(const MagPicture& p)
{
    std::vector<uint8_t> out = {'M', 'A', 'K', 'I', '0', '2', ' ', ' ', 'P', 'C', '9', '8'};
    std::string user = p.user.substr(0, user_name_size);
    user.resize(user_name_size, ' ');
    std::string comment = p.comment;
    std::replace(user.begin(), user.end(), char(end_of_text), ' ');
    comment.erase(std::remove(comment.begin(), comment.end(), char(end_of_text)), comment.end());
    out.insert(out.end(), user.begin(), user.end());
    out.insert(out.end(), comment.begin(), comment.end());
    out.push_back(end_of_text);

    const Layout l = layout_of(p);
    const Encoded e = encode_data(data_bytes(p, l), l.line_bytes);
    const size_t entries = p.colours_256 ? 256 : 16;
    const uint32_t flag_a_at = uint32_t(32 + entries * 3);
    const uint32_t flag_b_at = flag_a_at + uint32_t(e.flag_a.size());
    const uint32_t pixels_at = flag_b_at + uint32_t(e.flag_b.size());
    out.insert(out.end(), {0, 0, 0, uint8_t(p.colours_256 ? mode_256_colours : 0)});
    for (int v : {p.x1, p.y1, p.x2, p.y2})
        append_le16(out, uint32_t(v));
    for (uint32_t v : {flag_a_at, flag_b_at, uint32_t(e.flag_b.size()), pixels_at, uint32_t(e.pixels.size())})
        append_le32(out, v);
    for (size_t i = 0; i < entries; ++i) {
        const auto& [red, green, blue] = p.palette[i];
        // 16 colours: the nearest 4-bit level n (n x 17) in the high nibble.
        auto stored = [&](uint8_t v) { return p.colours_256 ? v : uint8_t((v + 8) / 17 << 4); };
        out.insert(out.end(), {stored(green), stored(red), stored(blue)});
    }
    for (const std::vector<uint8_t>* part : {&e.flag_a, &e.flag_b, &e.pixels})
        out.insert(out.end(), part->begin(), part->end());
    return out;
}

} // namespace pictures
