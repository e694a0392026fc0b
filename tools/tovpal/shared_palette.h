// One palette for a set of pictures: quantised over the histogram of all of them together,
// so that every picture's colour numbers mean the same colours; pictures that already share
// one palette keep their numbers exactly.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace tovpal {

struct KeptEntry {
    int entry = 0;
    pictures::Rgb colour;
};

struct PaletteRequest {
    int colours = 256;
    std::vector<KeptEntry> kept;     // taken as they are, at their numbers
    std::optional<int> transparent;  // the entry of every transparent pixel, no opaque one's
    bool sixteen_levels = false;     // each gun n x 17
    bool dither = true;
};

// The colour a transparent entry holds: no picture's opaque pixel is drawn with it.
constexpr pictures::Rgb transparent_colour{255, 0, 255};

struct SharedPalette {
    std::vector<pictures::Rgb> colours;          // `colours` entries
    std::vector<std::vector<uint8_t>> numbers;   // per picture, one colour number per pixel
};

// nullopt with `error` set when the quantiser fails.
std::optional<SharedPalette> make_shared_palette(const std::vector<pictures::Picture>& pictures,
                                                 const PaletteRequest& request, std::string& error);

} // namespace tovpal
