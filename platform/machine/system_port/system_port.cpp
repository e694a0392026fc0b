#include "platform/machine/system_port/system_port.h"

namespace pc98 {

void SystemPort::write(int port_index, uint8_t value) {
    if (port_index == 0) {
        set_port_c(value);
        return;
    }
    if (value & 0x80) return;  // mode word: kept as the firmware set it
    const uint8_t mask = uint8_t(1u << ((value >> 1) & 7));
    set_port_c((value & 1) ? uint8_t(port_c_ | mask) : uint8_t(port_c_ & ~mask));
}

void SystemPort::set_port_c(uint8_t value) {
    const bool was_sounding = buzzer_sounding();
    port_c_ = value;
    if (buzzer_sounding() != was_sounding && on_buzzer_gate) on_buzzer_gate(buzzer_sounding());
}

} // namespace pc98
