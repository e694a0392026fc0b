#include "pictures/bmp_writer.h"

namespace pictures {
namespace {

void put_u16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> encode_bmp(int width, int height, const std::vector<uint8_t>& pixels,
                                const std::vector<Rgb>& palette, bool top_down)
{
    bool indexed = !palette.empty();
    uint32_t stride = (uint32_t(width) * (indexed ? 8 : 24) + 31) / 32 * 4;
    uint32_t palette_bytes = uint32_t(palette.size()) * 4;
    uint32_t offset = 14 + 40 + palette_bytes;
    std::vector<uint8_t> out{'B', 'M'};
    put_u32(out, offset + stride * height);
    put_u32(out, 0);
    put_u32(out, offset);
    put_u32(out, 40);  // BITMAPINFOHEADER
    put_u32(out, width);
    put_u32(out, uint32_t(top_down ? -height : height));
    put_u16(out, 1);
    put_u16(out, indexed ? 8 : 24);
    put_u32(out, 0);  // BI_RGB
    put_u32(out, stride * height);
    put_u32(out, 2835);  // 72 dots per inch
    put_u32(out, 2835);
    put_u32(out, uint32_t(palette.size()));
    put_u32(out, 0);
    for (const Rgb& c : palette)
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    for (int row = 0; row < height; ++row) {
        int y = top_down ? row : height - 1 - row;
        size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            size_t at = size_t(y) * width + x;
            if (indexed)
                out.push_back(pixels[at]);
            else
                out.insert(out.end(), {pixels[at * 3 + 2], pixels[at * 3 + 1], pixels[at * 3]});
        }
        out.resize(start + stride, 0);
    }
    return out;
}

} // namespace pictures
