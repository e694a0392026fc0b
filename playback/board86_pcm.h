// The 86 board's PCM unit as the engine drives it: start and stop sequences, and the refill's
// entry, frame writes and exit.
#pragma once
#include <cstdint>

#include "platform/cpu.h"

namespace playback {

constexpr uint16_t pcm_volume_port = 0xA466;
constexpr uint16_t pcm_fifo_control_port = 0xA468;
constexpr uint16_t pcm_dac_control_port = 0xA46A;
constexpr uint16_t pcm_fifo_data_port = 0xA46C;

void board86_start(uint8_t rate_code, pc98::InterruptHandler refill_handler);
// Ends by writing back the DAC and FIFO control values found before the start.
void board86_stop(uint8_t rate_code, uint8_t saved_dac_control, uint8_t saved_fifo_control);

void refill_entry();
void write_frame(int8_t sample);
void refill_exit();

} // namespace playback
