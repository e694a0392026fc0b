// How close a picture in the shared palette stays to its source.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/picture.h"

namespace tovpal {

// The peak signal-to-noise ratio in dB of `numbers` in `palette` against `source`, over red,
// green and blue weighted by alpha (each multiplied by it) and alpha itself: a source pixel
// is opaque or clear as the file makes it, a result pixel clear only on `transparent`.
// Infinity when they are equal.
double alpha_weighted_psnr(const pictures::Picture& source, const std::vector<uint8_t>& numbers,
                           const std::vector<pictures::Rgb>& palette, std::optional<int> transparent);

} // namespace tovpal
