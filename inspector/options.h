// The command line of melvar: options first, each "-" or "/" and one letter, then the pack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspector/program_state.h"

namespace inspector {

constexpr uint16_t lowest_playback_rate = 2000;
constexpr uint16_t highest_playback_rate = 44100;

struct Options {
    OutputDevice output_device = OutputDevice::ListOnly;
    uint16_t playback_rate = default_playback_rate;
    bool follow_sample_rate = true;
    std::optional<size_t> pack_argument;  // index of the argument that names the pack
    std::vector<std::string> ignored;     // options of no known letter, as written
    std::vector<std::string> rate_notes;  // each -R not taken as written: what it gives instead
};

// Scans the arguments (the program name excluded) from the first up to the first that is
// not an option. Pure: it only reads the arguments.
Options scan_options(std::span<const std::string> arguments);

} // namespace inspector
