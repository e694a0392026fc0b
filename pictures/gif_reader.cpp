#include "pictures/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "pictures/gif_library.h"

namespace pictures {
namespace {

struct ByteSource {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

int read_bytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<ByteSource*>(gif->UserData);
    size_t n = std::min(size_t(count), source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, n);
    source->position += n;
    return int(n);
}

struct GifCloser {
    const GifLibrary* lib;
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        lib->close(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

std::string gif_error(const GifLibrary& lib, int code)
{
    const char* text = lib.error_string(code);
    return std::string("GIF: ") + (text ? text : "cannot be decoded");
}

// The rows of an interlaced image arrive in four passes: every 8th row from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> row_order(int height, bool interlaced)
{
    std::vector<int> order;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            order.push_back(y);
    return order;
}

// The first image: its colour numbers into the picture, opaque unless transparent.
std::string read_first_image(const GifLibrary& lib, GifFileType* gif, int transparent, Picture& picture)
{
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        return "GIF: the first image has no colour map";
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        picture.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});

    std::vector<GifPixelType> line(std::max(desc.Width, 1));
    for (int y : row_order(desc.Height, desc.Interlace)) {
        if (lib.get_line(gif, line.data(), desc.Width) == GIF_ERROR)
            return gif_error(lib, gif->Error);
        int row = desc.Top + y;
        if (row >= picture.height)
            continue;
        for (int x = 0; x < desc.Width; ++x) {
            int column = desc.Left + x;
            if (column >= picture.width)
                break;
            size_t at = size_t(row) * picture.width + column;
            picture.pixels[at] = line[x];
            picture.opaque[at] = line[x] != transparent;
        }
    }
    return {};
}

// Skips an extension, noting the transparent index of a graphics control block.
bool read_extension(const GifLibrary& lib, GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (lib.get_extension(gif, &code, &block) == GIF_ERROR)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control{};
        lib.extension_to_gcb(block[0], block + 1, &control);
        transparent = control.TransparentColor;
    }
    while (block)
        if (lib.get_extension_next(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

} // namespace

bool is_gif(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                                 std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

DecodeResult decode_gif(std::span<const uint8_t> bytes)
{
    std::string unloaded;
    const GifLibrary* lib = gif_library(unloaded);
    if (!lib)
        return {{}, "GIF: " + unloaded};
    ByteSource source{bytes};
    int error = 0;
    GifFile gif(lib->open(&source, read_bytes, &error), GifCloser{lib});
    if (!gif)
        return {{}, gif_error(*lib, error)};

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (lib->get_record_type(gif.get(), &type) == GIF_ERROR)
            return {{}, gif_error(*lib, gif->Error)};
        if (type == EXTENSION_RECORD_TYPE) {
            if (!read_extension(*lib, gif.get(), transparent))
                return {{}, gif_error(*lib, gif->Error)};
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            break;
        } else {
            return {{}, "GIF: the file holds no image"};
        }
    }
    if (lib->get_image_desc(gif.get()) == GIF_ERROR)
        return {{}, gif_error(*lib, gif->Error)};

    const GifImageDesc& desc = gif->Image;
    int width = std::max(gif->SWidth, desc.Left + desc.Width);
    int height = std::max(gif->SHeight, desc.Top + desc.Height);
    DecodeResult result{make_picture(width, height, true), {}};
    std::fill(result.picture.pixels.begin(), result.picture.pixels.end(), uint8_t(gif->SBackGroundColor));
    result.picture.track_transparency();
    std::fill(result.picture.opaque.begin(), result.picture.opaque.end(), 0);
    result.error = read_first_image(*lib, gif.get(), transparent, result.picture);
    if (!result.error.empty())
        return {{}, result.error};
    return result;
}

} // namespace pictures
