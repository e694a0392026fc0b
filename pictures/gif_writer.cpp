#include "pictures/gif_writer.h"

#include <gif_lib.h>

#include <stdexcept>

namespace pictures {
namespace {

int append_bytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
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

} // namespace pictures
