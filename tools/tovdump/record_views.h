// An image record decoded onto the screen, and the pictures tovdump makes of it: true colour or
// indexed, the whole screen or only the box of what it draws, alone or over the records before.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/geometry.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/pack_reader.h"
#include "pictures/png_writer.h"

namespace tovdump {

// The screen's colour numbers and drawn marks (1 drawn).
struct ScreenLayer {
    std::vector<uint8_t> colours = std::vector<uint8_t>(codec::screen_bytes, 0);
    std::vector<uint8_t> drawn = std::vector<uint8_t>(codec::screen_bytes, 0);
};

ScreenLayer decode_record(const PackRecord& record);
// Draws the drawn pixels of `top` onto `screen`, as a game drawing the records in turn does.
void draw_over(ScreenLayer& screen, const ScreenLayer& top);

struct Box {
    int x = 0, y = 0, width = codec::screen_width, height = codec::screen_height;
};
constexpr Box whole_screen{};
// The smallest box holding every drawn pixel; none when nothing is drawn.
std::optional<Box> drawn_box(const ScreenLayer& layer);

// RGBA over `box`, pixels not drawn transparent.
std::vector<uint8_t> rgba_picture(const ScreenLayer& layer, const PackPalette& palette, Box box);

// The colour numbers exactly, in `palette`, over `box`. Pixels not drawn take the lowest entry
// no drawn pixel uses, made transparent through tRNS; when the layer uses all 256 entries they
// take 0 and `mask` (1 bit, 1 = drawn) tells them apart.
struct IndexedPicture {
    pictures::IndexedPng png;
    std::optional<pictures::IndexedPng> mask;
};
IndexedPicture indexed_picture(const ScreenLayer& layer, const PackPalette& palette, Box box);

} // namespace tovdump
