#include "pictures/bmp_writer.h"

#include "pictures/byte_fields.h"

namespace pictures {

std::vector<uint8_t> encode_bmp(int width, int height, const std::vector<uint8_t>& pixels,
                                const std::vector<Rgb>& palette, bool top_down)
{
    bool indexed = !palette.empty();
    uint32_t stride = (uint32_t(width) * (indexed ? 8 : 24) + 31) / 32 * 4;
    uint32_t palette_bytes = uint32_t(palette.size()) * 4;
    uint32_t offset = 14 + 40 + palette_bytes;
    std::vector<uint8_t> out{'B', 'M'};
    append_le32(out, offset + stride * height);
    append_le32(out, 0);
    append_le32(out, offset);
    append_le32(out, 40);  // BITMAPINFOHEADER
    append_le32(out, width);
    append_le32(out, uint32_t(top_down ? -height : height));
    append_le16(out, 1);
    append_le16(out, indexed ? 8 : 24);
    append_le32(out, 0);  // BI_RGB
    append_le32(out, stride * height);
    append_le32(out, 2835);  // 72 dots per inch
    append_le32(out, 2835);
    append_le32(out, uint32_t(palette.size()));
    append_le32(out, 0);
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
