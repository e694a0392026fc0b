// The file: "MAKI02  ", a 4-byte machine code, an 18-byte user name, a comment up to 1Ah, then
// a 32-byte header whose offsets count from its own first byte, the palette (G, R, B per
// entry), flag A (one bit per flag byte of every line), flag B (the flag bytes that change)
// and the pixel words. Each flag nibble stands for one 2-byte word of a line's data: 0 reads
// the next word, 1 to 15 copy the word at one of 15 places to the left or above.
#include "pictures/mag_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pictures/byte_fields.h"
#include "pictures/pc98_picture.h"

namespace pictures {
namespace {

constexpr char signature[] = "MAKI02";
constexpr size_t user_name_at = 12, user_name_size = 18, comment_at = user_name_at + user_name_size;
constexpr size_t header_size = 32;
constexpr uint8_t end_of_text = 0x1A;
constexpr uint8_t mode_200_lines = 0x01, mode_256_colours = 0x80;

// Where flag n copies from: words to the left, lines up.
constexpr std::array<uint8_t, 16> copy_left = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
constexpr std::array<uint8_t, 16> copy_up = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};

struct MagHeader {
    size_t at = 0;  // of the header in the file
    uint8_t mode = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint64_t flag_a = 0, flag_b = 0, pixels = 0;  // file offsets
    int colours() const { return mode & mode_256_colours ? 256 : 16; }
    int dots_per_byte() const { return colours() == 256 ? 1 : 2; }
    // Lines are stored in whole flag bytes: two words of 2 bytes.
    int data_left() const { return x0 & ~(4 * dots_per_byte() - 1); }
    int data_right() const { return x1 | (4 * dots_per_byte() - 1); }
    size_t line_bytes() const { return size_t(data_right() - data_left() + 1) / dots_per_byte(); }
    int lines() const { return y1 - y0 + 1; }
};

std::string read_header(std::span<const uint8_t> b, MagHeader& h, std::string& text)
{
    auto end = std::find(b.begin() + std::min<size_t>(8, b.size()), b.end(), end_of_text);
    size_t eof_at = size_t(end - b.begin());
    std::string user = trimmed(b.subspan(std::min(user_name_at, eof_at), std::min(eof_at, comment_at) - std::min(user_name_at, eof_at)));
    std::string comment = eof_at > comment_at ? std::string(b.begin() + comment_at, b.begin() + eof_at) : "";
    std::pair<const char*, std::string> texts[] = {{"user", user}, {"comment", comment}};
    text = labelled_texts(texts);
    if (eof_at == b.size())
        return "MAG: the comment has no end (no 1Ah byte)";
    h.at = eof_at + 1;
    if (b.size() - h.at < header_size)
        return "MAG: the file ends inside its header";
    std::span<const uint8_t> header = b.subspan(h.at, header_size);
    h.mode = header[3];
    h.x0 = le16(header, 4), h.y0 = le16(header, 6), h.x1 = le16(header, 8), h.y1 = le16(header, 10);
    h.flag_a = h.at + uint64_t(le32(header, 12));
    h.flag_b = h.at + uint64_t(le32(header, 16));
    h.pixels = h.at + uint64_t(le32(header, 24));
    if (h.x1 < h.x0 || h.y1 < h.y0)
        return "MAG: the rectangle (" + std::to_string(h.x0) + "," + std::to_string(h.y0) + ")-(" +
               std::to_string(h.x1) + "," + std::to_string(h.y1) + ") is empty";
    if (uint64_t(h.data_right() - h.data_left() + 1) * h.lines() > largest_pc98_picture)
        return "MAG: " + std::to_string(h.x1 - h.x0 + 1) + " x " + std::to_string(h.lines()) + " dots is too large";
    return {};
}

std::vector<Rgb> read_palette(std::span<const uint8_t> b, const MagHeader& h, std::string& error)
{
    size_t at = h.at + header_size, count = size_t(h.colours());
    if (b.size() - at < count * 3) {
        error = "MAG: the file ends inside its palette";
        return {};
    }
    std::vector<Rgb> palette(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t green = b[at + 3 * i], red = b[at + 3 * i + 1], blue = b[at + 3 * i + 2];
        palette[i] = count == 16 ? Rgb{level_of_16_colour_byte(red), level_of_16_colour_byte(green),
                                       level_of_16_colour_byte(blue)}
                                 : Rgb{red, green, blue};
    }
    return palette;
}

// Reads bytes (or bits, most significant first) from one region of the file, noting when it
// would pass the file's end.
class Source {
public:
    Source(std::span<const uint8_t> file, uint64_t at) : file_(file), at_(at) {}
    bool ended() const { return ended_; }
    uint8_t byte()
    {
        if (at_ >= file_.size()) {
            ended_ = true;
            return 0;
        }
        return file_[at_++];
    }
    bool bit()
    {
        if (bit_ == 0) {
            bits_ = byte();
            bit_ = 8;
        }
        return (bits_ >> --bit_) & 1;
    }

private:
    std::span<const uint8_t> file_;
    uint64_t at_;
    bool ended_ = false;
    uint8_t bits_ = 0;
    int bit_ = 0;
};

// The data bytes of every line (data_left to data_right), or why they cannot be had.
std::string decode_data(std::span<const uint8_t> b, const MagHeader& h, std::vector<uint8_t>& data)
{
    const size_t line = h.line_bytes(), flags_per_line = line / 4;
    data.assign(line * h.lines(), 0);
    std::vector<uint8_t> flags(flags_per_line, 0);
    Source flag_a(b, h.flag_a), flag_b(b, h.flag_b), pixels(b, h.pixels);
    size_t out = 0;
    for (int y = 0; y < h.lines(); ++y)
        for (size_t i = 0; i < flags_per_line; ++i) {
            if (flag_a.bit())
                flags[i] ^= flag_b.byte();
            for (int nibble : {flags[i] >> 4, flags[i] & 0x0F}) {
                if (nibble == 0) {
                    data[out] = pixels.byte();
                    data[out + 1] = pixels.byte();
                } else {
                    size_t back = copy_up[nibble] * line + copy_left[nibble] * 2;
                    if (back > out)
                        return "MAG: line " + std::to_string(y) + " copies from before the picture's first line";
                    std::memcpy(&data[out], &data[out - back], 2);
                }
                out += 2;
            }
            if (flag_a.ended() || flag_b.ended() || pixels.ended())
                return "MAG: the file ends inside the picture (line " + std::to_string(y) + " of " +
                       std::to_string(h.lines()) + ")";
        }
    return {};
}

// The palette, then the dots of the header's rectangle out of the decoded lines, at the
// rectangle's own place.
std::string read_body(std::span<const uint8_t> bytes, const MagHeader& h, PictureBody& body)
{
    std::string error;
    body.palette = read_palette(bytes, h, error);
    std::vector<uint8_t> data;
    if (error.empty())
        error = decode_data(bytes, h, data);
    if (!error.empty())
        return error;
    DecodedDots& dots = body.dots;
    dots.width = h.x1 - h.x0 + 1;
    dots.height = h.lines();
    dots.numbers.resize(size_t(dots.width) * dots.height);
    const size_t line = h.line_bytes(), skip = size_t(h.x0 - h.data_left());
    const bool colours_256 = h.colours() == 256;
    for (int y = 0; y < dots.height; ++y) {
        const uint8_t* in = &data[y * line];
        uint8_t* out = &dots.numbers[size_t(y) * dots.width];
        for (size_t dot = skip; dot < skip + size_t(dots.width); ++dot)
            *out++ = colours_256 ? in[dot] : uint8_t(dot % 2 ? in[dot / 2] & 0x0F : in[dot / 2] >> 4);
    }
    body.x = h.x0;
    body.y = h.y0;
    body.double_lines = h.mode & mode_200_lines;
    return {};
}

} // namespace

bool is_mag(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 6 && std::memcmp(bytes.data(), signature, 6) == 0;
}

DecodeResult decode_mag(std::span<const uint8_t> bytes)
{
    return decode_pc98_picture<MagHeader>(bytes, read_header, read_body);
}

} // namespace pictures
