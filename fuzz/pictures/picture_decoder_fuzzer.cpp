// picvu's decoders, through the door that tells them by content, on arbitrary bytes, and the colour mapping of what they
// accept.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/pictures/picture_check.h"
#include "pictures/colour_mapping.h"
#include "pictures/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pictures::DecodeResult decoded = pictures::decode_picture(std::span<const uint8_t>(data, size));
    if (!decoded)
        return 0;
    check_picture(decoded);
    pictures::Palette screen{};
    for (int i = 0; i < 256; ++i)
        screen[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 5)};
    pictures::map_to_palette(decoded.picture, screen);
    return 0;
}
