// The interrupt-driven playback engine: four voices streamed from extended memory, mixed and
// sent to the beeper or the SSG once per timer interrupt, or to the 86 board's FIFO on its
// refill interrupt. The main program only calls these operations, never the handlers.
#pragma once
#include <cstdint>

#include "playback/output_device.h"

namespace playback {

void hook_frame_interrupt();
void unhook_frame_interrupt();
void save_engine_vectors();
void restore_engine_vectors();

void engine_start(uint16_t rate, uint16_t time_base, OutputDevice device, uint16_t rate_step_bias,
                  uint16_t handle);
void engine_stop();

void play_sample(uint16_t loop, uint32_t offset, uint32_t length);
void stop_voices(uint16_t mask);

// The time base: tenths of a second at time base 1000, and the vertical retrace's snapshot.
void reset_tick_counts();
uint16_t tick_count();
uint16_t tick_count_at_frame();
uint16_t frame_count();

// What sounds, for a display: the voices playing (bit v = voice v), where voice v is in the
// sample store, and the rate the engine runs at.
uint8_t playing_voices();
uint32_t voice_position(int voice);
uint16_t engine_rate();
// The interval timer's clock the BIOS data gives (2457600 or 1996800 Hz), which bounds the
// rates of the timer-driven devices (engine_rates.h).
uint32_t timer_clock();

// Forgets everything a previous run in the same process left (the state is static).
void engine_reset();

} // namespace playback
