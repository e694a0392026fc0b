// How many samples have a key of their own in the player, alone in a header so that the pack
// maker can tell about the others without taking in the player.
#pragma once
#include <cstdint>

namespace inspector {

// Samples from this index on have no key; space reaches them in turn.
constexpr uint16_t keyed_samples = 36;

} // namespace inspector
