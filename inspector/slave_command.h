// The slave interrupt controller's command port around playback: an end-of-interrupt when the
// engine starts, and the byte read then written back at shut-down.
#pragma once
#include <cstdint>

namespace inspector {

// Reads the command port (the request or in-service register, whichever was selected last)
// and writes that byte with the end-of-interrupt bit. The value is the byte read.
uint8_t acknowledge_slave_controller();
// Writes the byte acknowledge_slave_controller read back to the command port.
void restore_slave_controller(uint8_t saved);

} // namespace inspector
