// PNG files written with libpng: RGBA pictures, and indexed ones (1, 2, 4 or 8 bits, with a
// palette and optional tRNS alphas).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

// Where a picture cut from the screen lies on it, kept in the PNG's oFFs chunk (in pixels).
struct PngOffset {
    int x = 0, y = 0;
};

// `rgba`: width x height x 4 bytes, line after line.
std::vector<uint8_t> encode_png_rgba(int width, int height, std::span<const uint8_t> rgba,
                                     std::optional<PngOffset> offset = std::nullopt);

struct IndexedPng {
    int width = 0, height = 0;
    int bit_depth = 8;                 // 1, 2, 4 or 8
    std::vector<uint8_t> pixels;       // one colour number per pixel, line after line
    std::vector<Rgb> palette;          // 1 to 256 entries
    std::vector<uint8_t> alphas;       // tRNS: the alphas of the first entries; empty = none
    bool interlaced = false;
    std::optional<PngOffset> offset;
};
std::vector<uint8_t> encode_png_indexed(const IndexedPng& picture);

// Writes `bytes` to the host file `path`; false when it cannot.
bool save_file(const std::string& path, std::span<const uint8_t> bytes);

} // namespace pictures
