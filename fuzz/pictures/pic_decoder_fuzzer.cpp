// picvu's PIC decoder on arbitrary bytes: it refuses or gives a well-formed picture, indexed
// (every number inside its palette of 16 or 256 entries) or true colour, and never reads or
// writes outside.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/pictures/picture_check.h"
#include "pictures/pic_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pictures::DecodeResult decoded = pictures::decode_pic(std::span<const uint8_t>(data, size));
    check_picture(decoded);
    const pictures::Picture& picture = decoded.picture;
    if (!decoded || !picture.indexed)
        return 0;
    if (picture.palette.size() != 16 && picture.palette.size() != 256)
        __builtin_trap();
    for (uint8_t number : picture.pixels)
        if (number >= picture.palette.size())
            __builtin_trap();
    return 0;
}
