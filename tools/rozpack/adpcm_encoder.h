// 4-bit ADPCM encoding that fits the packs' decoder exactly: the codes are chosen by running the
// decoder's own state, so the decoded sample is known while each code is chosen.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace rozpack {

// Searches code sequences for the one whose decoding is nearest (least squared error) to the
// signed 8-bit `target`: a Viterbi search over the decoder's states (predictor, step_index)
// keeping every state whose path costs little more than the cheapest, never farther from the
// target than the greedy choice. Two codes a byte, low nibble first; an odd count gets one more
// point repeating the last.
std::vector<uint8_t> encode_adpcm(std::span<const int8_t> target);

// Each code the one whose own decoded sample lands nearest: the baseline the search must beat.
std::vector<uint8_t> encode_adpcm_greedy(std::span<const int8_t> target);

// The decoder's output for packed codes, from the reset state: 2 x size points.
std::vector<int8_t> decode_adpcm(std::span<const uint8_t> packed);

} // namespace rozpack
