// The 640 x 480, 256-colour screen as a PC-9821 program reaches it: the mode through port
// 6Ah, the palette through ports A8h (entry), AAh (green), ACh (red), AEh (blue), the
// pixels through the packed-pixel windows at A800 and B000 with their bank registers.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "pictures/colour_mapping.h"

namespace picvu {

constexpr uint32_t screen_bytes = uint32_t(pictures::screen_width) * pictures::screen_height;

void enter_256_colour_mode();
void write_palette_entry(uint8_t entry, pictures::Rgb colour);
pictures::Palette read_palette();
// Rewrites the screen (screen_bytes colour numbers, line after line) one window of 32 KB at a
// time: `change` gets the linear range [start, start + length) of the screen in `bytes`, holding
// what the screen shows there when `read_first` (else zeros), and what it leaves is written back.
using ScreenChange = std::function<void(uint32_t start, uint8_t* bytes, uint32_t length)>;
void update_screen(bool read_first, const ScreenChange& change);
// The same as update_screen(false, ...) leaving `top` (at most screen_bytes, the screen's first
// bytes) and zeros below it, but written straight from `top`.
void show_top(std::span<const uint8_t> top);

} // namespace picvu
