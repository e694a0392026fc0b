#include "pictures/pic_writer.h"

#include "pictures/bit_stream.h"

namespace pictures {
namespace {

// The length code of `length` (at least 1): k ones, a zero, then length - (2^(k+1) - 1) in
// k + 1 bits.
void put_length(BitWriter& out, uint64_t length)
{
    int ones = 0;
    while (length > (uint64_t(1) << (ones + 2)) - 2)
        ++ones;
    out.put(~0u, ones);
    out.put(0, 1);
    out.put(uint32_t(length - ((uint64_t(1) << (ones + 1)) - 1)), ones + 1);
}

} // namespace

std::vector<uint8_t> encode_pic(int width, int height, const std::vector<uint8_t>& numbers,
                                const std::vector<Rgb>& palette, const std::string& comment)
{
    const int depth = palette.size() > 16 ? 8 : 4;
    BitWriter out;
    out.put(0x00, 8);  // mode 0, X68000
    out.put(uint32_t(depth), 16);
    out.put(uint32_t(width), 16);
    out.put(uint32_t(height), 16);
    for (size_t i = 0; i < (size_t(1) << depth); ++i) {
        Rgb c = i < palette.size() ? palette[i] : Rgb{};
        out.put(uint32_t(c.green >> 3) << 11 | uint32_t(c.red >> 3) << 6 | uint32_t(c.blue >> 3) << 1, 16);
    }
    int64_t last = -1;  // the last change point; the colour before the first is 0
    uint8_t colour = 0;
    for (size_t at = 0; at < numbers.size(); ++at) {
        if (at > 0 && numbers[at] == colour)
            continue;
        put_length(out, uint64_t(int64_t(at) - last));
        out.put(numbers[at], depth);
        out.put(0, 1);  // no chain
        colour = numbers[at];
        last = int64_t(at);
    }
    put_length(out, uint64_t(int64_t(numbers.size()) - last));
    std::vector<uint8_t> stream = out.take();
    std::string head = "PIC" + comment + std::string("\x1A\0\0", 3);
    std::vector<uint8_t> file(head.begin(), head.end());
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace pictures
