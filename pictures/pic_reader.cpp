// The file: "PIC", a comment up to 1Ah, filler up to a zero byte, a reserved byte, then a bit
// stream, most significant bit first: the mode (4 bits) and machine (4 bits), the colour depth,
// width and height (16 bits each, so big-endian), what the machine adds (the generic header's
// position and dot ratio, a palette), then the picture as change points in raster order. Each
// change point is a length code (the distance from the last one), a colour (a palette number,
// or a colour code that deep pictures may take from a cache of the 128 most recently used),
// and a chain: the same colour carried down to the following lines one step at a time. Every
// dot that is no change point has the colour of the dot before it.
#include "pictures/pic_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "pictures/bit_stream.h"
#include "pictures/pc98_picture.h"

namespace pictures {
namespace {

constexpr char signature[] = "PIC";
constexpr uint8_t end_of_comment = 0x1A;
constexpr uint64_t largest_pic = uint64_t(1) << 22;  // dots; more is refused, not allocated
constexpr uint32_t no_change = 0xFFFFFFFF;
constexpr uint32_t no_position = 0xFFFF;

enum Machine { x68000 = 0x0, pc88va = 0x1, fm_towns = 0x2, macintosh = 0x3, generic = 0xF };
constexpr int pc88va_tiled_256 = 0x2;  // a mode bit

// How a colour is stored: the bits of green, red and blue in that order (red first on the
// Macintosh), then an intensity bit that extends all three.
struct ColourLayout {
    int green = 0, red = 0, blue = 0;
    bool intensity = false;
    bool red_first = false;
};

struct PicHeader {
    int mode = 0, machine = 0, depth = 0, width = 0, height = 0;
    std::optional<std::pair<int, int>> place;
    bool indexed = false;  // palette numbers; else colour codes
    bool cached = false;
    ColourLayout colours;  // of the palette's entries, or of the colour codes
};

// An n-bit level as 8 bits, its bits repeated: 5 bits v become v << 3 | v >> 2.
uint8_t widened(uint32_t level, int bits)
{
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = out << bits | level;
        filled += bits;
    }
    return uint8_t(out >> (filled - 8));
}

Rgb read_colour(BitStream& in, const ColourLayout& layout)
{
    uint32_t green = 0, red = 0;
    if (layout.red_first) {
        red = in.bits(layout.red);
        green = in.bits(layout.green);
    } else {
        green = in.bits(layout.green);
        red = in.bits(layout.red);
    }
    uint32_t blue = in.bits(layout.blue);
    int extra = layout.intensity ? 1 : 0;
    if (layout.intensity) {
        uint32_t i = in.bit();
        green = green << 1 | i, red = red << 1 | i, blue = blue << 1 | i;
    }
    return {widened(red, layout.red + extra), widened(green, layout.green + extra),
            widened(blue, layout.blue + extra)};
}

uint32_t packed(Rgb c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

// The 128 colours last used, each kept in its entry until it is the least recently used and a
// new colour takes its place. Entries are linked from the oldest to the newest in a ring; at
// the start entry 0 is the newest, so the first new colour goes to entry 1.
class ColourCache {
public:
    ColourCache()
    {
        for (int i = 0; i < size; ++i) {
            newer_[i] = uint8_t((i + 1) % size);
            older_[i] = uint8_t((i + size - 1) % size);
        }
    }
    uint32_t take(int entry)
    {
        if (entry != newest_) {
            newer_[older_[entry]] = newer_[entry];
            older_[newer_[entry]] = older_[entry];
            newer_[entry] = newer_[newest_];
            older_[newer_[newest_]] = uint8_t(entry);
            newer_[newest_] = uint8_t(entry);
            older_[entry] = uint8_t(newest_);
            newest_ = entry;
        }
        return colours_[entry];
    }
    void add(uint32_t colour)
    {
        newest_ = newer_[newest_];
        colours_[newest_] = colour;
    }

private:
    static constexpr int size = 128;
    std::array<uint32_t, size> colours_{};
    std::array<uint8_t, size> newer_{}, older_{};
    int newest_ = 0;
};

std::string machine_name(int machine)
{
    switch (machine) {
    case x68000: return "X68000";
    case pc88va: return "PC-88VA";
    case fm_towns: return "FM TOWNS";
    case macintosh: return "Macintosh";
    default: return "generic";
    }
}

// What each machine's depths mean, as the format's description gives them.
std::string read_colour_format(PicHeader& h)
{
    auto deep = [&h](int green, int red, int blue, bool intensity = false, bool red_first = false) {
        h.colours = {green, red, blue, intensity, red_first};
        h.cached = green + red + blue + intensity > 8;
        return std::string();
    };
    switch (h.machine * 100 + h.depth) {
    case x68000 * 100 + 4:
    case x68000 * 100 + 8: h.indexed = true; return deep(5, 5, 5, true);
    case x68000 * 100 + 15: return deep(5, 5, 5);
    case x68000 * 100 + 16: return deep(5, 5, 5, true);
    case pc88va * 100 + 8: return deep(3, 3, 2);
    case pc88va * 100 + 12: return deep(4, 4, 4);
    case pc88va * 100 + 16: return deep(6, 5, 5);
    case fm_towns * 100 + 15: return deep(5, 5, 5);
    case macintosh * 100 + 15: return deep(5, 5, 5, false, true);
    case generic * 100 + 4:
    case generic * 100 + 8: h.indexed = true; return {};  // the palette gives its own layout
    case generic * 100 + 12: return deep(4, 4, 4);
    case generic * 100 + 15: return deep(5, 5, 5);
    case generic * 100 + 16: return deep(5, 5, 5, true);
    case generic * 100 + 24: return deep(8, 8, 8);
    }
    return "PIC: " + machine_name(h.machine) + " pictures of " + std::to_string(h.depth) + " bits are not known";
}

// "/MM/" comments hold flags, each ended by "/", up to ":": XY and eight hexadecimal digits
// give the place (four for x, four for y); the other flags are not for picvu.
std::optional<std::pair<int, int>> comment_place(const std::string& comment)
{
    if (comment.rfind("/MM/", 0) != 0)
        return std::nullopt;
    size_t at = 4;
    while (at < comment.size() && comment[at] != ':') {
        size_t end = comment.find('/', at);
        std::string flag = comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (flag.size() == 10 && flag.rfind("XY", 0) == 0 &&
            flag.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string::npos)
            return std::pair{std::stoi(flag.substr(2, 4), nullptr, 16), std::stoi(flag.substr(6, 4), nullptr, 16)};
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return std::nullopt;
}

std::string read_header(BitStream& in, PicHeader& h, std::vector<Rgb>& palette)
{
    h.mode = int(in.bits(4));
    h.machine = int(in.bits(4));
    h.depth = int(in.bits(16));
    h.width = int(in.bits(16));
    h.height = int(in.bits(16));
    if (in.ended())
        return "PIC: the file ends inside its header";
    if (h.machine > macintosh && h.machine != generic)
        return "PIC: machine type " + std::to_string(h.machine) + " is not known";
    if (h.machine == pc88va && (h.mode & pc88va_tiled_256))
        return "PIC: PC-88VA pictures of two 256-colour dots a word are not read";
    if (std::string error = read_colour_format(h); !error.empty())
        return error;
    if (h.width == 0 || h.height == 0)
        return "PIC: the picture has no dots";
    if (uint64_t(h.width) * h.height > largest_pic)
        return "PIC: " + std::to_string(h.width) + " x " + std::to_string(h.height) + " dots is too large";
    if (h.machine == generic) {
        uint32_t x = in.bits(16), y = in.bits(16);
        in.bits(16);  // the dot ratio: picvu draws dot for dot
        if (x != no_position && y != no_position)
            h.place = std::pair{int(x), int(y)};
    }
    if (h.indexed) {
        if (h.machine == generic) {
            int bits = int(in.bits(8));
            if (bits < 1 || bits > 8)
                return "PIC: palette entries of " + std::to_string(bits) + " bits a colour are not known";
            h.colours = {bits, bits, bits};
        }
        palette.resize(size_t(1) << h.depth);
        for (Rgb& entry : palette)
            entry = read_colour(in, h.colours);
    }
    if (in.ended())
        return "PIC: the file ends inside its header";
    return {};
}

// k ones, a zero, then k + 1 bits v: the length 2^(k+1) - 1 + v. nullopt past any picture.
std::optional<uint64_t> read_length(BitStream& in)
{
    int ones = 0;
    while (in.bit() && !in.ended())
        if (++ones > 24)
            return std::nullopt;
    return (uint64_t(1) << (ones + 1)) - 1 + in.bits(ones + 1);
}

// The chain of the change point at `at`: the steps 01 (down left), 10 (down), 11 (down right),
// 0010 (two left), 0011 (two right), ended by 000.
std::string follow_chain(BitStream& in, const PicHeader& h, uint64_t at, uint32_t colour, std::vector<uint32_t>& dots)
{
    int64_t x = int64_t(at % uint64_t(h.width)), y = int64_t(at / uint64_t(h.width));
    for (;;) {
        uint32_t step = in.bits(2);
        int dx = 0;
        if (step != 0)
            dx = int(step) - 2;
        else if (!in.bit())
            return in.ended() ? "PIC: the file ends inside the picture" : "";
        else
            dx = in.bit() ? 2 : -2;
        x += dx;
        ++y;
        if (x < 0 || x >= h.width || y >= h.height)
            return "PIC: a chain runs outside the picture (to x " + std::to_string(x) + ", y " + std::to_string(y) + ")";
        dots[size_t(y) * h.width + size_t(x)] = colour;
    }
}

// Every dot of the picture: palette numbers, or colours packed as 0xRRGGBB.
std::string read_dots(BitStream& in, const PicHeader& h, std::vector<uint32_t>& dots)
{
    const uint64_t total = uint64_t(h.width) * h.height;
    dots.assign(total, no_change);
    dots[0] = 0;  // the colour before the first change point
    std::optional<ColourCache> cache;
    if (h.cached)
        cache.emplace();
    const std::string truncated = "PIC: the file ends inside the picture";
    for (int64_t at = -1;;) {
        std::optional<uint64_t> length = read_length(in);
        if (!length)
            return "PIC: a length code longer than any picture, at dot " + std::to_string(at + 1);
        if (in.ended())
            return truncated;
        if (at + int64_t(*length) >= int64_t(total))
            break;  // the last run reaches the picture's end
        at += int64_t(*length);
        uint32_t colour = 0;
        if (h.indexed)
            colour = in.bits(h.depth);
        else if (cache && in.bit())
            colour = cache->take(int(in.bits(7)));
        else {
            colour = packed(read_colour(in, h.colours));
            if (cache)
                cache->add(colour);
        }
        dots[size_t(at)] = colour;
        if (in.bit()) {
            if (std::string error = follow_chain(in, h, uint64_t(at), colour, dots); !error.empty())
                return error;
        }
        if (in.ended())
            return truncated;
    }
    for (size_t i = 1; i < dots.size(); ++i)
        if (dots[i] == no_change)
            dots[i] = dots[i - 1];
    return {};
}

Picture placed_picture(const PicHeader& h, const std::vector<uint32_t>& dots, std::vector<Rgb> palette)
{
    auto [x, y] = h.place.value_or(std::pair{0, 0});
    Picture picture = make_picture(x + h.width, y + h.height, h.indexed);
    picture.left = x;
    picture.top = y;
    picture.palette = std::move(palette);
    if (h.place)
        picture.opaque.assign(size_t(picture.width) * picture.height, 0);
    for (int row = y; row < picture.height; ++row)
        for (int column = x; column < picture.width; ++column) {
            uint32_t dot = dots[size_t(row - y) * h.width + size_t(column - x)];
            size_t at = size_t(row) * picture.width + column;
            if (h.indexed)
                picture.pixels[at] = uint8_t(dot);
            else
                picture.pixels[at * 3] = uint8_t(dot >> 16), picture.pixels[at * 3 + 1] = uint8_t(dot >> 8),
                picture.pixels[at * 3 + 2] = uint8_t(dot);
            if (h.place)
                picture.opaque[at] = 1;
        }
    return picture;
}

} // namespace

bool is_pic(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 3 && std::memcmp(bytes.data(), signature, 3) == 0;
}

DecodeResult decode_pic(std::span<const uint8_t> bytes)
{
    DecodeResult result;
    const uint8_t* end = bytes.data() + bytes.size();
    const uint8_t* comment_start = bytes.data() + std::min<size_t>(3, bytes.size());
    const uint8_t* comment_end = std::find(comment_start, end, end_of_comment);
    std::string comment(comment_start, comment_end);
    std::pair<const char*, std::string> texts[] = {{"comment", comment}};
    result.picture.text = labelled_texts(texts);
    if (comment_end == end)
        return {result.picture, "PIC: the comment has no end (no 1Ah byte)"};
    const uint8_t* filler_end = std::find(comment_end, end, uint8_t(0));
    if (end - filler_end < 2)
        return {result.picture, "PIC: the file ends inside its header"};
    BitStream in(std::span<const uint8_t>(filler_end + 2, end));
    PicHeader header;
    std::vector<Rgb> palette;
    std::vector<uint32_t> dots;
    result.error = read_header(in, header, palette);
    if (result && !header.place)
        header.place = comment_place(comment);
    if (result)
        result.error = read_dots(in, header, dots);
    if (!result)
        return result;
    std::string text = std::move(result.picture.text);
    result.picture = placed_picture(header, dots, std::move(palette));
    result.picture.text = std::move(text);
    return result;
}

} // namespace pictures
