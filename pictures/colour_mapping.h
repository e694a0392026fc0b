// Turning pictures into colour numbers: quantising true colour to a palette of its own, and
// mapping colours onto the palette the screen already has.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pictures/picture.h"

namespace pictures {

using Palette = std::array<Rgb, 256>;

// The entry of `palette` nearest to `colour` in RGB (squared distance); ties go to the lowest
// entry number.
uint8_t nearest_entry(const Palette& palette, Rgb colour);

// A true-colour picture quantised to at most 256 colours: an indexed picture whose palette
// holds them. A picture with transparent pixels gets at most 255 opaque colours, from entry 0,
// and its transparent pixels transparent_number, which no opaque pixel shares. nullopt with
// `error` set when the quantiser fails.
std::optional<Picture> quantise(const Picture& true_colour, std::string& error);

// The picture's colour numbers for a screen whose palette is `screen`: an indexed picture
// whose defined entries agree with the screen for every number its opaque pixels use keeps
// its numbers;
// any other picture has each colour replaced by the nearest entry of `screen`. A colour
// number the picture's palette does not define counts as agreeing. The result has one byte
// per pixel.
std::vector<uint8_t> map_to_palette(const Picture& picture, const Palette& screen);

} // namespace pictures
