// What a MAG, MAKI01 or Pi decoder must give for any input it accepts: besides what any decoder
// must give (picture_check.h), one colour number and one opaque byte per pixel, every number
// inside the palette of 16 or 256 entries and opaque exactly where the number is not 0. Traps
// otherwise.
#pragma once
#include <cstddef>

#include "fuzz/pictures/picture_check.h"

inline void check_pc98_picture(const pictures::DecodeResult& decoded)
{
    if (!decoded)
        return;
    check_picture(decoded);
    const pictures::Picture& picture = decoded.picture;
    size_t pixels = size_t(picture.width) * picture.height;
    if (!picture.indexed || picture.opaque.size() != pixels ||
        (picture.palette.size() != 16 && picture.palette.size() != 256))
        __builtin_trap();
    for (size_t i = 0; i < pixels; ++i)
        if (picture.pixels[i] >= picture.palette.size() || (picture.opaque[i] != 0) != (picture.pixels[i] != 0))
            __builtin_trap();
}
