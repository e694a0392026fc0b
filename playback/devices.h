// The device steps the engine calls: set-up, one output per interrupt and the lookups that
// turn a mixed sample into what the next interrupt writes.
#pragma once
#include <array>
#include <cstdint>

namespace playback {

// Beeper: counter 1 of the interval timer, pulse-width modulated behind the buzzer gate.
constexpr uint16_t beeper_silent_width = 128;
void beeper_on();
void beeper_off();
void beeper_output(uint16_t pulse_width);
void build_pulse_width_table(uint16_t timer_count);
uint8_t pulse_width_lookup(int8_t sample);
const std::array<uint8_t, 256>& pulse_width_table();

// SSG: three channels held at DC levels, a coarse digital-to-analogue converter.
constexpr uint16_t ssg_silent_levels = 0x8C0F;
constexpr uint16_t ssg_address = 0x188;  // fixed, whatever board the machine has
void ssg_set_up();
void ssg_output(uint16_t level_word);
uint16_t ssg_level_lookup(int8_t sample);

// Port FE8Eh around playback.
void clear_port_fe8e();
void set_port_fe8e();

} // namespace playback
