// Signal-to-noise ratio of a 1 kHz sine through each device, beside the ratio an ideal model
// of what the device physically emits would have.
#pragma once

namespace pc98::bench {

void print_fidelity();

} // namespace pc98::bench
