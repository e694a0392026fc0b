// The engine's one static record, shared by its operations and its interrupt handlers.
#pragma once
#include <array>
#include <cstdint>

#include "platform/cpu.h"
#include "playback/output_device.h"
#include "xms/xms.h"

namespace playback {

constexpr uint32_t block_size = 256;

struct Voice {
    uint32_t position = 0;           // EMB offset of the next sample
    uint32_t remaining = 0;          // samples still to play, the next one included
    uint32_t restart_position = 0;
    uint32_t restart_remaining = 0;
    // The 256-byte-aligned EMB block holding `position`, in the program's static data so that
    // the XMS driver can reach it; `block` is its view.
    const int8_t* block = nullptr;
    xms::XmsMoveBlock block_move{};
};

struct EngineState {
    OutputDevice output_device = OutputDevice::Beeper;
    std::array<Voice, 4> voices{};
    uint8_t active_voices = 0;   // bit v: voice v plays
    uint8_t looping_voices = 0;  // bit v: voice v restarts when it ends
    uint8_t steal_cursor = 0;
    uint16_t sample_rate = 0;
    uint32_t timer_clock = 0;
    uint16_t timer_count = 0;
    uint16_t tick_reload = 0;
    uint16_t tick_countdown = 0;
    uint16_t tick_count = 0;
    uint16_t tick_count_at_frame = 0;
    uint16_t frame_count = 0;
    uint16_t pending_output = 0;  // beeper pulse width or SSG level word: what the next interrupt emits
    uint8_t board_rate_code = 0;
    uint16_t board_rate = 0;
    uint16_t rate_accumulator = 0;
    pc98::FarPtr xms_entry;

    pc98::InterruptHandler saved_timer_vector = nullptr;
    pc98::InterruptHandler saved_frame_vector = nullptr;
    pc98::InterruptHandler saved_board_vector = nullptr;
    uint8_t saved_master_mask = 0;
    uint8_t saved_fifo_control = 0;
    uint8_t saved_dac_control = 0;
};

extern EngineState engine;

// Moves one voice's block from the EMB (interrupts disabled for the driver call only).
void load_block(Voice& voice, uint32_t block_offset);
// The next sample of every voice in `voices` (visited 3, 2, 1, 0), mixed and clamped.
int8_t mix_next_sample(uint8_t voices);

} // namespace playback
