// A band of the picture as the encoder reads it, and the copy distances its items may use.
#pragma once
#include <cstdint>

namespace codec {

constexpr int copy_candidates = 16;
// Pixels back from the target pixel, in the order of preference among equal runs.
constexpr uint16_t copy_distance[copy_candidates] = {
    2, 4, 8, 16, 638, 639, 640, 641, 642, 1278, 1279, 1280, 1281, 1282, 2560, 5120};

struct Band {
    const uint8_t* pixels = nullptr;  // `length` bytes
    const uint8_t* masks = nullptr;   // length / 2 bytes
    uint32_t length = 0;              // even, at most band_pixels
};

} // namespace codec
