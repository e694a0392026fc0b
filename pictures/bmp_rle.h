// The pixels of an RLE-compressed BMP: RLE8 (compression 1, 8 bits per pixel) and RLE4
// (compression 2, 4 bits), rows stored bottom-up. Pixels the data skips (by a delta, an end of
// line or the end of the bitmap) keep colour number 0.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture.h"

namespace pictures {

// Decodes `data` (the bytes from the pixel offset on) into the indexed `picture`, which is
// `file_rows` rows high in the file and may keep only the top part of it. Returns an error, or
// empty; `note` is set when the data ends without its end-of-bitmap mark.
std::string decode_bmp_rle(std::span<const uint8_t> data, int bits, int64_t file_rows, Picture& picture,
                           std::string& note);

} // namespace pictures
