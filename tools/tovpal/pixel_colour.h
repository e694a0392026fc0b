// The colour a pixel of a picture shows, indexed or true colour.
#pragma once
#include <cstddef>

#include "pictures/picture.h"

namespace tovpal {

// A colour number past the entries the file defines shows black.
inline pictures::Rgb pixel_colour(const pictures::Picture& picture, size_t pixel)
{
    if (picture.indexed) {
        uint8_t number = picture.pixels[pixel];
        return number < picture.palette.size() ? picture.palette[number] : pictures::Rgb{};
    }
    return {picture.pixels[3 * pixel], picture.pixels[3 * pixel + 1], picture.pixels[3 * pixel + 2]};
}

} // namespace tovpal
