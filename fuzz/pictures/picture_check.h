// What any decoder must give for an input it accepts: a picture that fits the screen, with one
// colour number (or red, green and blue) per pixel, no opaque bytes or one per pixel, and at
// most 256 palette entries. Traps otherwise.
#pragma once
#include <cstddef>

#include "pictures/picture.h"

inline void check_picture(const pictures::DecodeResult& decoded)
{
    if (!decoded)
        return;
    const pictures::Picture& picture = decoded.picture;
    size_t pixels = size_t(picture.width) * picture.height;
    if (picture.width > pictures::screen_width || picture.height > pictures::screen_height ||
        (!picture.opaque.empty() && picture.opaque.size() != pixels) ||
        picture.pixels.size() != pixels * (picture.indexed ? 1 : 3) || picture.palette.size() > 256)
        __builtin_trap();
}
