// Whether every record's colour numbers mean, in the palette the pack holds at that record (its
// palette records so far, in order), the colours its pictures had when it was captured. What
// is found goes to standard error as warnings at the command that causes it; the pack and
// standard output stay as they are.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace builder {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
};
using Palette = std::array<Rgb, 256>;
using EntrySet = std::array<bool, 256>;

// A converter's rounding moves each gun by a few steps of 255: colours this close are one colour.
constexpr int same_colour_tolerance = 4;
bool same_colour(Rgb a, Rgb b);

void forget_palette_checks();
// Every command begins here, before its loader runs.
void begin_command_checks();
// After a loader run that drew `name`, with the palette entries it wrote.
void picture_loaded(const std::string& name, const EntrySet& written);

// "pal": the `colours` (red, green, blue) saved for the entries from `first`; `at` is the
// range's place in the script.
void check_palette_record(uint32_t at, int first, int count, std::span<const uint8_t> colours);
// An image record: the colour numbers it draws and the palette registers when it was captured.
void check_image_record(const EntrySet& used, const Palette& registers);

// "diff": the two pictures' colour numbers inside the rectangle, each with the registers it
// was captured with, and how many pixels the record draws.
struct DiffPictures {
    std::span<const uint8_t> before, after;
    const Palette& before_palette;
    const Palette& after_palette;
    uint32_t drawn_pixels = 0;
};
void check_difference(const DiffPictures& pictures);

} // namespace builder
