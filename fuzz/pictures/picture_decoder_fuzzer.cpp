// picvu's PNG, GIF and BMP decoders on arbitrary bytes, and the colour mapping of what they
// accept.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pictures/colour_mapping.h"
#include "pictures/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pictures::DecodeResult decoded = pictures::decode_picture(std::span<const uint8_t>(data, size));
    if (!decoded)
        return 0;
    const pictures::Picture& picture = decoded.picture;
    size_t pixels = size_t(picture.width) * picture.height;
    if (picture.width > pictures::screen_width || picture.height > pictures::screen_height ||
        (!picture.opaque.empty() && picture.opaque.size() != pixels) || picture.pixels.size() != pixels * (picture.indexed ? 1 : 3) ||
        picture.palette.size() > 256)
        __builtin_trap();
    pictures::Palette screen{};
    for (int i = 0; i < 256; ++i)
        screen[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 5)};
    pictures::map_to_palette(picture, screen);
    return 0;
}
