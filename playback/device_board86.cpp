#include "playback/device_board86.h"

#include "platform/cpu.h"
#include "platform/ports.h"

namespace playback {
namespace {

constexpr uint8_t identity_chip_mask_bit = 0x02;  // cleared to unmask the sound chip
constexpr uint16_t delay_port = 0x5F;             // writes here only take time
constexpr uint8_t chip_busy = 0x80;

constexpr uint8_t mixer_register = 7;
constexpr uint8_t port_a_register = 14;
constexpr uint8_t mixer_keep_tone_noise = 0x3F;
constexpr uint8_t mixer_port_a_in_port_b_out = 0x80;

Board86Settings settings;

uint16_t base_for_identity(uint8_t identity)
{
    switch (identity >> 4) {
    case 0x4: return 0x188;
    case 0x5: return 0x288;
    default: return 0;
    }
}

} // namespace

const Board86Settings& board86_settings() { return settings; }

void board86_reset() { settings = {}; }

// No time limit: the chip is expected to answer.
void board86_wait_ready()
{
    while (pc98::in8(settings.base) & chip_busy) {
    }
}

void board86_select(uint8_t reg)
{
    pc98::out8(settings.base, reg);
    for (int i = 0; i < 4; ++i)
        pc98::out8(delay_port, 0);
}

uint16_t board86_data_port() { return uint16_t(settings.base + 2); }

uint8_t detect_board86()
{
    settings = {};
    const uint8_t identity = pc98::in8(board86_identity_port);
    pc98::out8(board86_identity_port, uint8_t(identity & ~identity_chip_mask_bit));
    settings.base = base_for_identity(identity);
    if (settings.base == 0)
        return 0;

    pc98::disable_interrupts();
    board86_wait_ready();
    board86_select(mixer_register);
    const uint8_t mixer = pc98::in8(board86_data_port());
    pc98::out8(board86_data_port(), uint8_t((mixer & mixer_keep_tone_noise) | mixer_port_a_in_port_b_out));

    board86_wait_ready();
    board86_select(port_a_register);
    const uint8_t interrupt_setting = pc98::in8(board86_data_port()) >> 6;
    const Board86Line& line = board86_irq_table[interrupt_setting];
    settings.vector = line.vector;
    settings.mask_port = line.mask_port;
    settings.mask_bit = line.mask_bit;
    pc98::enable_interrupts();
    return settings.vector;
}

} // namespace playback
