// The 4-bit ADPCM of sound packs: two codes a byte, low nibble first, each decoded to one
// signed 8-bit sample with the step table and an 8-bit predictor.
#pragma once
#include <cstddef>
#include <cstdint>

namespace playback {

struct AdpcmState {
    int16_t predictor = 0;    // -128..127, the last reconstructed value
    uint16_t step_index = 0;  // 0..48
};

// One code (0..15) into one output byte (the complement of the predictor's low byte).
uint8_t adpcm_decode_code(AdpcmState& state, uint8_t code);
// `count` input bytes into 2 x `count` output bytes, the state carrying on.
void adpcm_decode_bytes(AdpcmState& state, const uint8_t* input, size_t count, uint8_t* output);

// The program's decoder: one state for the whole run, reset before each sample.
void adpcm_reset();
// `count` bytes (at least 1) from source_segment:0000 into 2 x `count` bytes at destination_segment:0000.
void adpcm_decode(uint16_t source_segment, uint16_t destination_segment, uint16_t count);

} // namespace playback
