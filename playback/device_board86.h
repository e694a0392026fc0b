// The 86 sound board as the device layer finds it: its sound chip's base port and the
// interrupt line its jumpers select, probed once and kept for the run.
#pragma once
#include <cstdint>

namespace playback {

struct Board86Settings {
    uint16_t base = 0;       // the sound chip's address/status port, 0x188 or 0x288 (0: no board)
    uint8_t vector = 0;      // interrupt vector of the board's line (0 until a board is found)
    uint8_t mask_port = 0;   // the interrupt controller's mask register for that line
    uint8_t mask_bit = 0;
};

// One row per interrupt setting (bits 7-6 of the sound chip's I/O port A).
struct Board86Line {
    uint8_t vector, mask_port, mask_bit;
};
constexpr Board86Line board86_irq_table[4] = {
    {0x0B, 0x02, 0x08},  // IRQ 3, master controller
    {0x15, 0x0A, 0x20},  // IRQ 13, slave controller
    {0x12, 0x0A, 0x04},  // IRQ 10, slave controller
    {0x14, 0x0A, 0x10},  // IRQ 12, slave controller
};

constexpr uint16_t board86_identity_port = 0xA460;

const Board86Settings& board86_settings();
// Forgets a board found by an earlier run in the same process.
void board86_reset();

// Probes port A460h and, when a board answers, reads its interrupt setting from the sound
// chip. The value is the board's interrupt vector, or 0 when there is no board.
uint8_t detect_board86();

// The sound chip's register protocol, shared with the engine's board set-up.
void board86_wait_ready();
void board86_select(uint8_t reg);
uint16_t board86_data_port();

} // namespace playback
