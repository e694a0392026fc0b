#include "playback/adpcm.h"

#include <algorithm>
#include <array>

#include "platform/real_mode.h"

namespace playback {
namespace {

constexpr std::array<uint16_t, 49> adpcm_step_table = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,  371,
    408, 449, 494, 544, 598, 658, 724, 796, 875, 963, 1060, 1166, 1282, 1411, 1552};

constexpr std::array<int8_t, 16> adpcm_index_table = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                      -1, -1, -1, -1, 2, 4, 6, 8};

AdpcmState program_state;

} // namespace

uint8_t adpcm_decode_code(AdpcmState& state, uint8_t code)
{
    const uint16_t step = adpcm_step_table[state.step_index];
    // (m + 1) x step / 8: this decoder's own reconstruction, not the usual (2m + 1) x step / 8.
    int diff = ((code & 7) + 1) * step >> 3;
    state.step_index = uint16_t(std::clamp(state.step_index + adpcm_index_table[code & 15], 0, 48));
    if (code & 8)
        diff = -diff;
    state.predictor = int16_t(std::clamp(state.predictor + diff, -128, 127));
    return uint8_t(~state.predictor);
}

void adpcm_decode_bytes(AdpcmState& state, const uint8_t* input, size_t count, uint8_t* output)
{
    for (size_t i = 0; i < count; ++i) {
        output[2 * i] = adpcm_decode_code(state, input[i] & 15);
        output[2 * i + 1] = adpcm_decode_code(state, input[i] >> 4);
    }
}

void adpcm_reset() { program_state = {}; }

void adpcm_decode(uint16_t source_segment, uint16_t destination_segment, uint16_t count)
{
    const uint8_t* input = pc98::conventional_memory(source_segment, count);
    uint8_t* output = pc98::conventional_memory(destination_segment, 2u * count);
    adpcm_decode_bytes(program_state, input, count, output);
}

} // namespace playback
