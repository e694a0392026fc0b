// The rates the engine runs at: the 86 board's fixed rates, the code chosen for a sample rate,
// and the range of rates its arithmetic holds for.
#pragma once
#include <cstdint>

#include "playback/output_device.h"

namespace playback {

// Index = the board's rate code: 44.1, 33.075, 22.05, 16.5375, 11.025, 8.26875, 5.5125 and
// 4.134375 kHz, as the engine counts them.
constexpr uint16_t board86_rate_table[8] = {44100, 33080, 22050, 16540, 11030, 8270, 5520, 4130};

// The slowest board rate that is still at least `rate`, made faster by `rate_step_bias` codes.
// `rate` above the fastest entry gives code 0.
uint8_t choose_board_rate_code(uint16_t rate, uint16_t rate_step_bias);

// `rate` moved into the range the device's scheme can run: in the timer scheme the timer count
// (clock / rate) must fit 16 bits; the board needs 1 to 44100, and a source rate far below its
// slowest rate would make one refill stretch into more frames than the FIFO holds.
uint16_t playable_rate(uint16_t rate, OutputDevice device, uint32_t timer_clock);

constexpr uint16_t lowest_board_source_rate = 2000;

} // namespace playback
