// Drives each sound device the way the playback engine does, one sample per period, and
// renders it through the mixer to 44100 Hz.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace pc98::bench {

// The engine's period on the beeper and the SSG: 148 counts of the 2.4576 MHz timer.
constexpr uint32_t timer_clock_hz = 2457600;
constexpr uint32_t timer_count = 148;

// The engine's own device tables (the chips are what is measured here): the SSG level word of
// a sample (register 8 in bits 0-7, 9 in 8-11, 10 in 12-15) and its pulse width.
uint16_t ssg_level_word(int8_t sample);
uint8_t pulse_width(int8_t sample);

// Rendered output, interleaved left and right, 44100 Hz.
std::vector<int16_t> render_beeper(const std::vector<int8_t>& samples);
std::vector<int16_t> render_ssg(const std::vector<int8_t>& samples);
// 8-bit stereo frames at rate code 3 (16537.5 Hz), refilled 512 frames at a time on request.
std::vector<int16_t> render_board(const std::vector<int8_t>& samples);

} // namespace pc98::bench
