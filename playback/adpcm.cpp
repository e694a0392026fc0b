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

// Each code's signed difference and next step index, for every step index: one lookup per
// code instead of a multiplication, a shift and two clamps.
struct CodeStep {
    int16_t diff;
    uint8_t next_index;
};

constexpr std::array<std::array<CodeStep, 16>, 49> make_code_steps()
{
    std::array<std::array<CodeStep, 16>, 49> steps{};
    for (int index = 0; index < 49; ++index)
        for (int code = 0; code < 16; ++code) {
            // (m + 1) x step / 8: this decoder's own reconstruction, not the usual (2m + 1) x step / 8.
            const int diff = ((code & 7) + 1) * adpcm_step_table[index] >> 3;
            steps[index][code].diff = int16_t(code & 8 ? -diff : diff);
            steps[index][code].next_index = uint8_t(std::clamp(index + adpcm_index_table[code], 0, 48));
        }
    return steps;
}

constexpr auto code_steps = make_code_steps();

// The step index after a whole byte (two codes): the index chain, which bounds the decoding
// speed, takes one lookup per byte; each code's difference is looked up beside it.
constexpr std::array<std::array<uint8_t, 256>, 49> make_byte_next_index()
{
    std::array<std::array<uint8_t, 256>, 49> next{};
    for (int index = 0; index < 49; ++index)
        for (int byte = 0; byte < 256; ++byte)
            next[index][byte] = code_steps[code_steps[index][byte & 15].next_index][byte >> 4].next_index;
    return next;
}

constexpr auto byte_next_index = make_byte_next_index();

inline uint8_t apply_diff(int& predictor, int diff)
{
    int next = predictor + diff;
    next = next < -128 ? -128 : next;
    next = next > 127 ? 127 : next;
    predictor = next;
    return uint8_t(~next);  // the complement of the predictor's low byte
}

inline uint8_t decode_code(int& predictor, unsigned& step_index, unsigned code)
{
    const CodeStep step = code_steps[step_index][code];
    step_index = step.next_index;
    return apply_diff(predictor, step.diff);
}

AdpcmState program_state;

} // namespace

uint8_t adpcm_decode_code(AdpcmState& state, uint8_t code)
{
    int predictor = state.predictor;
    unsigned step_index = state.step_index;
    const uint8_t output = decode_code(predictor, step_index, code & 15);
    state.predictor = int16_t(predictor);
    state.step_index = uint16_t(step_index);
    return output;
}

void adpcm_decode_bytes(AdpcmState& state, const uint8_t* input, size_t count, uint8_t* output)
{
    // The state in locals: the output bytes may alias it, which would force a store and a
    // reload around every code.
    int predictor = state.predictor;
    unsigned step_index = state.step_index;
    for (size_t i = 0; i < count; ++i) {
        const unsigned byte = input[i];
        const CodeStep low = code_steps[step_index][byte & 15];
        const CodeStep high = code_steps[low.next_index][byte >> 4];
        step_index = byte_next_index[step_index][byte];
        output[2 * i] = apply_diff(predictor, low.diff);
        output[2 * i + 1] = apply_diff(predictor, high.diff);
    }
    state.predictor = int16_t(predictor);
    state.step_index = uint16_t(step_index);
}

void adpcm_reset() { program_state = {}; }

void adpcm_decode(uint16_t source_segment, uint16_t destination_segment, uint16_t count)
{
    const uint8_t* input = pc98::conventional_memory(source_segment, count);
    uint8_t* output = pc98::conventional_memory(destination_segment, 2u * count);
    adpcm_decode_bytes(program_state, input, count, output);
}

} // namespace playback
