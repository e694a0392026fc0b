// The yardstick of the ADPCM encoder: the least squared error any code sequence reaches on a
// target, found by trying every decoder state at every sample. Slow (every one of the 12544
// states and its 16 codes at each sample): for short clips in tests and benchmarks.
#pragma once
#include <cstdint>
#include <span>

namespace rozpack {

// Against the signed 8-bit `target`, from the decoder's reset state.
uint64_t least_adpcm_error(std::span<const int8_t> target);

} // namespace rozpack
