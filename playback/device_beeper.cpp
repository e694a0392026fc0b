// The beeper: counter 1 in mode 0 drops its output when a count is written and raises it that
// many clocks later, so one write per sample period gives a pulse whose width follows the sample.
#include "platform/ports.h"
#include "playback/devices.h"

namespace playback {
namespace {

constexpr uint16_t system_port_control = 0x37;
constexpr uint16_t beeper_counter = 0x3FDB;

std::array<uint8_t, 256> widths{};

} // namespace

void beeper_on() { pc98::out8(system_port_control, 6); }
void beeper_off() { pc98::out8(system_port_control, 7); }

void beeper_output(uint16_t pulse_width) { pc98::out8(beeper_counter, uint8_t(pulse_width)); }

// Entry i: v = the sample moved to 0..255, bits 8-15 of v x timer_count, plus 1 (mod 256).
void build_pulse_width_table(uint16_t timer_count)
{
    for (unsigned i = 0; i < 256; ++i) {
        const uint32_t v = (i + 128) % 256;
        widths[i] = uint8_t(((v * timer_count) >> 8) + 1);
    }
}

uint8_t pulse_width_lookup(int8_t sample) { return widths[uint8_t(sample)]; }

const std::array<uint8_t, 256>& pulse_width_table() { return widths; }

void clear_port_fe8e() { pc98::out8(0xFE8E, 0); }
void set_port_fe8e() { pc98::out8(0xFE8E, 1); }

} // namespace playback
