#include "platform/ports.h"

#include "platform/machine/machine.h"

namespace pc98 {

uint8_t in8(uint16_t port) { return Machine::running().in8(port); }
void out8(uint16_t port, uint8_t value) { Machine::running().out8(port, value); }

} // namespace pc98
