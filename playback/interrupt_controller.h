// The engine's view of the two interrupt controllers: their ports and the cascaded
// end-of-interrupt the board's refill sends.
#pragma once
#include <cstdint>

namespace playback {

constexpr uint16_t master_command_port = 0x00;
constexpr uint16_t master_mask_port = 0x02;
constexpr uint16_t slave_command_port = 0x08;
constexpr uint16_t io_delay_port = 0x5F;

constexpr uint8_t non_specific_eoi = 0x20;
constexpr uint8_t specific_eoi_ir0 = 0x60;
constexpr uint8_t read_in_service = 0x0B;

void send_eoi();

} // namespace playback
