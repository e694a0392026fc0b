// The palette of a picture file, for --palette PICTURE.
#pragma once
#include <optional>
#include <string>

#include "tools/tovdump/shown_palette.h"

namespace tovdump {

// The entries an indexed picture (PNG, GIF, BMP, MAG, MAKI01, Pi or PIC) defines; an error text otherwise.
struct PicturePalette {
    std::optional<ShownPalette> palette;
    std::string error;
};
PicturePalette palette_of_picture(const std::string& path);

} // namespace tovdump
