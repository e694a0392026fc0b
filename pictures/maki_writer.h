// MAKI01A files of 640 x 400 colour numbers below 16, for benchmarks: each line XORed with the
// line two above, and only the blocks and bytes left non-zero stored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

// `numbers`: 640 x 400; `palette`: 16 entries (their 4-bit levels are stored). `user`: Shift-JIS,
// at most 20 bytes kept.
std::vector<uint8_t> encode_maki(const std::vector<uint8_t>& numbers, const std::vector<Rgb>& palette,
                                 const std::string& user);

} // namespace pictures
