#include "tools/rozpack/adpcm_least_error.h"

#include <algorithm>
#include <array>
#include <vector>

#include "playback/adpcm.h"

namespace rozpack {

uint64_t least_adpcm_error(std::span<const int8_t> target)
{
    constexpr int steps = 49, states = 256 * steps;
    const auto key = [](int predictor, int step_index) { return (predictor + 128) * steps + step_index; };
    static const std::vector<std::array<uint16_t, 16>> next = [&] {
        std::vector<std::array<uint16_t, 16>> table(states);
        for (int predictor = -128; predictor <= 127; ++predictor)
            for (int step_index = 0; step_index < steps; ++step_index)
                for (uint8_t code = 0; code < 16; ++code) {
                    playback::AdpcmState state{int16_t(predictor), uint16_t(step_index)};
                    playback::adpcm_decode_code(state, code);
                    table[key(predictor, step_index)][code] = uint16_t(key(state.predictor, state.step_index));
                }
        return table;
    }();
    // Each state's cheapest path so far.
    constexpr uint64_t unreached = UINT64_MAX;
    std::vector<uint64_t> cost(states, unreached), reached(states);
    cost[key(0, 0)] = 0;
    for (const int8_t wanted : target) {
        std::fill(reached.begin(), reached.end(), unreached);
        for (int from = 0; from < states; ++from)
            if (cost[from] != unreached)
                for (const uint16_t to : next[from])
                    reached[to] = std::min(reached[to], cost[from]);
        for (int state = 0; state < states; ++state)
            if (reached[state] != unreached) {
                const int output = ~(state / steps - 128);  // the complement of the predictor
                reached[state] += uint64_t((output - wanted) * (output - wanted));
            }
        std::swap(cost, reached);
    }
    return *std::min_element(cost.begin(), cost.end());
}

} // namespace rozpack
