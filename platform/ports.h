// The I/O port space of the machine (x86 IN and OUT, 8 bits).
#pragma once
#include <cstdint>

namespace pc98 {

uint8_t in8(uint16_t port);
void out8(uint16_t port, uint8_t value);

} // namespace pc98
