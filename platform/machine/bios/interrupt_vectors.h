// The vector table as the firmware and DOS leave it for a program: the hardware interrupts'
// entries acknowledge the interrupt controllers, so that a program that chains to the previous
// handler (or unmasks a line it does not serve) leaves the hardware able to interrupt again;
// INT 23h (Ctrl-C) ends the program; every other entry returns at once.
#pragma once
#include <array>

#include "platform/cpu.h"

namespace pc98::bios {

// Ctrl-C under DOS's own handler: the run was broken off, not done.
constexpr uint8_t break_exit_code = 1;

void fill_vector_table(std::array<InterruptHandler, 256>& vectors);

// The entry that does nothing (IRET), for vectors without a handler.
void return_at_once();

} // namespace pc98::bios
