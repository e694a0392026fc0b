// The screen the codec works on: 640 x 480 pixels, one colour-number byte each, line after
// line; pair i is the pixels 2i (left) and 2i + 1 (right).
#pragma once
#include <cstdint>

namespace codec {

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr uint32_t screen_bytes = screen_width * screen_height;

// The encoder's bands: whole lines, 100 to a band, the last one 80.
constexpr int band_count = 5;
constexpr uint32_t band_pixels = 64000;
constexpr uint32_t band_start(int band) { return uint32_t(band) * band_pixels; }
constexpr uint32_t band_length(int band) { return band == band_count - 1 ? screen_bytes - band_start(band) : band_pixels; }
constexpr uint32_t mask_bytes = screen_bytes / 2;  // the masks of the picture's lines

// Inclusive rectangle, 0 <= x1 <= x2 <= 639, 0 <= y1 <= y2 <= 479.
struct ScreenRect {
    int16_t x1 = 0, y1 = 0, x2 = 319, y2 = 199;
};

// One byte per pixel pair.
enum PairMask : uint8_t {
    both_drawn = 0,
    left_hidden = 1,   // bit 0: the left pixel is not drawn
    right_hidden = 2,  // bit 1: the right pixel is not drawn
    none_drawn = 3,
};

// The one argument of capture_screen: 256, 257, 258, or a transparent colour in its low byte.
enum CaptureMode : uint16_t {
    capture_normal = 256,
    capture_diff_first = 257,
    capture_diff_second = 258,
};

} // namespace codec
