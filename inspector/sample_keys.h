// How many samples have a key of their own in the player, alone in a header so that the pack
// maker can tell about the others without taking in the player.
#pragma once
#include <cstdint>
#include <string>

namespace inspector {

// Samples from this index on have no key; space reaches them in turn.
constexpr uint16_t keyed_samples = 36;

// What melvar says of a pack of `samples` samples whose last ones have no key (a line), or "".
inline std::string unkeyed_note(uint32_t samples)
{
    if (samples == keyed_samples + 1u)
        return "melvar: sample " + std::to_string(keyed_samples) + " has no key; space reaches it in turn\n";
    if (samples > keyed_samples)
        return "melvar: samples " + std::to_string(keyed_samples) + " to " + std::to_string(samples - 1) +
               " have no key; space reaches them in turn\n";
    return "";
}

} // namespace inspector
