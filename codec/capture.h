// Copying the screen into extended memory and building one PairMask per pixel pair.
#pragma once
#include <cstdint>

#include "codec/geometry.h"

namespace codec {

// The memory a capture works in: the 640 KB EMB (ten 64 KB slots) and two DOS blocks.
struct CaptureArea {
    uint16_t picture_store = 0;  // XMS handle
    uint16_t pixel_block = 0;    // segment: 64 KB, or 128 KB for a difference
    uint16_t mask_block = 0;     // segment: 5 x 32768 mask bytes
};

void clear_masks(const CaptureArea& area);
void capture_screen(const CaptureArea& area, uint16_t mode);
void mask_rectangle(const CaptureArea& area, const ScreenRect& rect);

// The screen's colour numbers as the capture reads them, line after line, into `pixels` of
// 5 x 64 KB (the picture is the first screen_bytes of them): for checks beside a capture.
void copy_screen(uint8_t* pixels);
// The capture's masks, one PairMask per pair of the picture's lines.
const uint8_t* pair_masks(const CaptureArea& area);

} // namespace codec
