#include "pictures/bmp_reader.h"

#include <algorithm>
#include <cstring>

#include "pictures/bmp_rle.h"
#include "pictures/byte_fields.h"

namespace pictures {
namespace {

constexpr size_t file_header_size = 14;
constexpr uint32_t core_header_size = 12;  // OS/2 1.x: 16-bit fields, no compression, 3-byte colours
constexpr uint32_t bi_rgb = 0;
constexpr uint32_t bi_rle8 = 1;
constexpr uint32_t bi_rle4 = 2;
constexpr uint32_t bi_bitfields = 3;       // masks of red, green, blue (and alpha in a V4+ header)
constexpr uint32_t bi_alphabitfields = 6;  // masks of red, green, blue and alpha
constexpr int64_t largest_side = 20000;

// The fields of the file header and the info header (the OS/2 1.x core header, the
// BITMAPINFOHEADER or a later version of it) we use.
struct BmpHeader {
    uint32_t pixel_offset = 0;
    uint32_t header_size = 0;
    int64_t width = 0, height = 0;  // height < 0: rows stored top-down
    uint16_t planes = 0, bit_count = 0;
    uint32_t compression = 0, colours_used = 0;
    uint32_t masks[4] = {};     // red, green, blue, alpha of 16- and 32-bit pixels
    size_t palette_offset = 0;  // behind the header and the masks that follow a 40-byte one
};

// The channel masks: from the header or behind it, else the defaults of the bit count (5-5-5
// for 16 bits; 8-8-8 and a fourth byte that may be alpha for 32).
std::string read_masks(std::span<const uint8_t> b, BmpHeader& h)
{
    h.palette_offset = file_header_size + h.header_size;
    bool fields = h.compression == bi_bitfields || h.compression == bi_alphabitfields;
    if (!fields) {
        static constexpr uint32_t rgb555[4] = {0x7C00, 0x03E0, 0x001F, 0};
        static constexpr uint32_t rgb888[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        if (h.bit_count == 16)
            std::copy_n(rgb555, 4, h.masks);
        if (h.bit_count == 32)
            std::copy_n(rgb888, 4, h.masks);
        return {};
    }
    int count = h.compression == bi_alphabitfields || h.header_size >= 56 ? 4 : 3;
    size_t at = file_header_size + 40;
    if (h.header_size == 40)
        h.palette_offset += size_t(count) * 4;  // the masks follow the header
    if (at + size_t(count) * 4 > b.size())
        return "BMP: the file ends inside its colour masks";
    for (int i = 0; i < count; ++i)
        h.masks[i] = le32(b, at + 4 * i);
    return {};
}

// One channel of a pixel, scaled to 8 bits; `fallback` when the mask is empty.
uint8_t channel(uint32_t pixel, uint32_t mask, uint8_t fallback)
{
    if (mask == 0)
        return fallback;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    uint32_t bits = mask >> shift;
    uint32_t value = (pixel & mask) >> shift;
    return uint8_t((uint64_t(value) * 255 + bits / 2) / bits);
}

bool is_core(const BmpHeader& h) { return h.header_size == core_header_size; }

// Width, height, planes and bits as unsigned 16-bit values: the rows are always stored bottom-up.
void read_core_header(std::span<const uint8_t> b, BmpHeader& h)
{
    h.width = le16(b, 18);
    h.height = le16(b, 20);
    h.planes = le16(b, 22);
    h.bit_count = le16(b, 24);
}

std::string read_header(std::span<const uint8_t> b, BmpHeader& h)
{
    if (b.size() < file_header_size + 4)
        return "BMP: the file ends inside its header";
    h.pixel_offset = le32(b, 10);
    h.header_size = le32(b, 14);
    if (!is_core(h) && (h.header_size < 40 || h.header_size > 124))
        return "BMP: header of " + std::to_string(h.header_size) +
               " bytes is not supported (only the 12-byte OS/2 1.x header, BITMAPINFOHEADER and later)";
    if (b.size() < file_header_size + h.header_size)
        return "BMP: the file ends inside its header";
    if (is_core(h)) {
        read_core_header(b, h);
        return {};
    }
    h.width = int32_t(le32(b, 18));
    h.height = int32_t(le32(b, 22));
    h.planes = le16(b, 26);
    h.bit_count = le16(b, 28);
    h.compression = le32(b, 30);
    h.colours_used = le32(b, 46);
    return {};
}

bool is_rle(const BmpHeader& h) { return h.compression == bi_rle8 || h.compression == bi_rle4; }

// What the user can do about a BMP of a kind we do not read.
constexpr const char* convert_hint = "; save it again as an uncompressed BMP (8 or 24 bits) or as a PNG";

std::string compression_name(uint32_t compression)
{
    switch (compression) {
    case 4: return " (JPEG inside)";
    case 5: return " (PNG inside)";
    default: return "";
    }
}

std::string check_header(const BmpHeader& h)
{
    bool fields = h.compression == bi_bitfields || h.compression == bi_alphabitfields;
    if (h.compression != bi_rgb && !fields && !is_rle(h))
        return "BMP: compression " + std::to_string(h.compression) + compression_name(h.compression) +
               " is not read (only uncompressed, RLE8, RLE4 and bit fields)" + convert_hint;
    if (h.planes != 1)
        return "BMP: " + std::to_string(h.planes) + " planes are not read (only 1)" + convert_hint;
    if (h.bit_count != 1 && h.bit_count != 4 && h.bit_count != 8 && h.bit_count != 16 && h.bit_count != 24 &&
        h.bit_count != 32)
        return "BMP: " + std::to_string(h.bit_count) + " bits per pixel are not read (only 1, 4, 8, 16, 24 and 32)" +
               convert_hint;
    if (is_core(h) && (h.bit_count == 16 || h.bit_count == 32))
        return "BMP: " + std::to_string(h.bit_count) +
               " bits per pixel are not read in an OS/2 1.x header (only 1, 4, 8 and 24)" + convert_hint;
    if (fields && h.bit_count != 16 && h.bit_count != 32)
        return "BMP: bit fields with " + std::to_string(h.bit_count) +
               " bits per pixel are not read (only with 16 and 32)" + convert_hint;
    if (is_rle(h) && h.bit_count != (h.compression == bi_rle8 ? 8 : 4))
        return "BMP: compression " + std::to_string(h.compression) + (h.compression == bi_rle8 ? " (RLE8)" : " (RLE4)") +
               " with " + std::to_string(h.bit_count) + " bits per pixel: the file is damaged (RLE8 is for 8 bits, RLE4 for 4)";
    if (is_rle(h) && h.height < 0)
        return "BMP: an RLE picture stored top-down (negative height): the file is damaged (RLE rows are stored bottom-up)";
    if (h.width <= 0 || h.height == 0 || h.width > largest_side || h.height > largest_side || -h.height > largest_side)
        return "BMP: a size of " + std::to_string(h.width) + " x " + std::to_string(h.height) + " is not supported";
    if (h.bit_count <= 8 && h.colours_used > (1u << h.bit_count))
        return "BMP: " + std::to_string(h.colours_used) + " palette entries for " + std::to_string(h.bit_count) + " bits";
    return {};
}

// `count` colours of `entry_size` bytes, each blue, green, red (and a fourth byte in an info header's).
std::string read_colour_table(std::span<const uint8_t> b, size_t at, uint32_t count, size_t entry_size,
                              Picture& picture)
{
    if (at + size_t(count) * entry_size > b.size())
        return "BMP: the palette runs past the end of the file";
    for (uint32_t i = 0; i < count; ++i, at += entry_size)
        picture.palette.push_back({b[at + 2], b[at + 1], b[at]});
    return {};
}

std::string read_palette(std::span<const uint8_t> b, const BmpHeader& h, Picture& picture)
{
    uint32_t count = h.colours_used ? h.colours_used : 1u << h.bit_count;
    return read_colour_table(b, h.palette_offset, count, 4, picture);
}

// A core header has no count of colours: its table is whole, 2^bits entries of 3 bytes.
std::string read_core_palette(std::span<const uint8_t> b, const BmpHeader& h, Picture& picture)
{
    return read_colour_table(b, h.palette_offset, 1u << h.bit_count, 3, picture);
}

// Colour number x of a row of 1, 4 or 8 bits per pixel, the leftmost pixel in the high bits.
uint8_t index_at(const uint8_t* row, int x, int bits)
{
    int per_byte = 8 / bits;
    int shift = 8 - bits * (x % per_byte + 1);
    return uint8_t((row[x / per_byte] >> shift) & ((1 << bits) - 1));
}

// A 16- or 32-bit pixel as one little-endian value.
uint32_t packed_pixel(const uint8_t* row, int x, int bits)
{
    const uint8_t* p = &row[x * (bits / 8)];
    return bits == 16 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// Alpha counts only when some pixel has a non-zero alpha: writers that leave the fourth byte
// zero mean an opaque picture.
bool has_alpha(std::span<const uint8_t> b, const BmpHeader& h, size_t stride)
{
    if (h.bit_count < 16 || h.masks[3] == 0)
        return false;
    int64_t rows = h.height < 0 ? -h.height : h.height;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t x = 0; x < h.width; ++x)
            if (packed_pixel(&b[h.pixel_offset + r * stride], int(x), h.bit_count) & h.masks[3])
                return true;
    return false;
}

void read_rows(std::span<const uint8_t> b, const BmpHeader& h, size_t stride, Picture& picture)
{
    int bits = h.bit_count;
    bool alpha = has_alpha(b, h, stride);
    if (alpha)
        picture.track_transparency();
    for (int y = 0; y < picture.height; ++y) {
        int64_t stored = h.height < 0 ? y : h.height - 1 - y;
        const uint8_t* row = &b[h.pixel_offset + stored * stride];
        size_t at = size_t(y) * picture.width;
        for (int x = 0; x < picture.width; ++x, ++at) {
            uint8_t* rgb = &picture.pixels[at * 3];
            if (bits <= 8) {
                picture.pixels[at] = index_at(row, x, bits);
            } else if (bits == 24) {
                const uint8_t* p = &row[x * 3];
                rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
            } else {
                uint32_t pixel = packed_pixel(row, x, bits);
                for (int c = 0; c < 3; ++c)
                    rgb[c] = channel(pixel, h.masks[c], 0);
                if (alpha)
                    picture.opaque[at] = is_opaque_alpha(channel(pixel, h.masks[3], 255));
            }
        }
    }
}

} // namespace

bool is_bmp(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

DecodeResult decode_bmp(std::span<const uint8_t> bytes)
{
    BmpHeader h;
    std::string error = read_header(bytes, h);
    if (error.empty())
        error = check_header(h);
    if (error.empty())
        error = read_masks(bytes, h);
    if (!error.empty())
        return {{}, error};

    size_t stride = (size_t(h.width) * h.bit_count + 31) / 32 * 4;
    size_t rows = size_t(h.height < 0 ? -h.height : h.height);
    if (h.pixel_offset > bytes.size() || (!is_rle(h) && stride * rows > bytes.size() - h.pixel_offset))
        return {{}, "BMP: the pixel data runs past the end of the file"};

    DecodeResult result{make_picture(int(h.width), int(rows), h.bit_count <= 8), {}};
    if (h.bit_count <= 8) {
        error = is_core(h) ? read_core_palette(bytes, h, result.picture) : read_palette(bytes, h, result.picture);
        if (!error.empty())
            return {{}, error};
    }
    if (is_rle(h))
        error = decode_bmp_rle(bytes.subspan(h.pixel_offset), h.bit_count, int64_t(rows), result.picture, result.note);
    else
        read_rows(bytes, h, stride, result.picture);
    if (!error.empty())
        return {{}, error};
    return result;
}

} // namespace pictures
