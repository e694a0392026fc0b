// Pi files of colour numbers, for benchmarks, fuzz seeds and test fixtures: a greedy encoder
// that copies the longest run it finds at one of the five positions and codes colours where
// none fits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture.h"

namespace pictures {

// `numbers`: width x height, each below palette.size() (16 or 256). `comment`: Shift-JIS.
// `two_to_one`: a dot ratio of 2:1, a picture of a 200-line screen.
std::vector<uint8_t> encode_pi(int width, int height, const std::vector<uint8_t>& numbers,
                               const std::vector<Rgb>& palette, const std::string& comment,
                               bool two_to_one = false);

} // namespace pictures
