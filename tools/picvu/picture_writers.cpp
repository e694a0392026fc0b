#include "tools/picvu/picture_writers.h"

#include <gif_lib.h>

#include <stdexcept>

namespace picvu {
namespace {

int append_bytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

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

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("GIF writing failed: ") + what);
}

} // namespace

std::vector<uint8_t> encode_gif(const GifPicture& picture)
{
    int bits = 1;
    while ((1 << bits) < int(picture.palette.size()))
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (size_t i = 0; i < picture.palette.size(); ++i)
        map->Colors[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};

    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append_bytes, &error);
    check(gif, "open");
    EGifSetGifVersion(gif, true);
    check(EGifPutScreenDesc(gif, picture.width, picture.height, bits, 0, map) == GIF_OK, "screen");
    if (picture.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = picture.transparent;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK, "control block");
    }
    check(EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, picture.interlaced, nullptr) == GIF_OK, "image");
    // An interlaced image takes its rows in the four passes of the format.
    static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (picture.interlaced ? 4 : 1); ++pass)
        for (int y = picture.interlaced ? start[pass] : 0; y < picture.height; y += picture.interlaced ? step[pass] : 1) {
            std::vector<GifPixelType> line(&picture.pixels[size_t(y) * picture.width],
                                           &picture.pixels[size_t(y) * picture.width] + picture.width);
            check(EGifPutLine(gif, line.data(), picture.width) == GIF_OK, "line");
        }
    check(EGifCloseFile(gif, &error) == GIF_OK, "close");
    GifFreeMapObject(map);
    return out;
}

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

} // namespace picvu
