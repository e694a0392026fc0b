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
    // The entry of every transparent pixel and no opaque one's, holding transparent_entry_colour.
    std::optional<int> transparent;
    bool sixteen_levels = false;     // each gun n x 17
    bool dither = true;
};

struct SharedPalette {
    std::vector<pictures::Rgb> colours;          // `colours` entries
    std::vector<std::vector<uint8_t>> numbers;   // per picture, one colour number per pixel
};

// nullopt with `error` set when the quantiser fails.
std::optional<SharedPalette> make_shared_palette(const std::vector<pictures::Picture>& pictures,
                                                 const PaletteRequest& request, std::string& error);

} // namespace tovpal
