// The system port: port C of the 8255 at port index 0 (35h) and its control register at index 1
// (37h), whose bit set/reset words (bit 7 = 0; bits 3-1 the bit, bit 0 the new value) change one
// bit of port C: 06h clears bit 3 (buzzer sounding), 07h sets it (buzzer muted).
// Only bit 3 drives anything here; the other bits are kept and read back. A mode word (bit 7 = 1)
// is ignored: the firmware's mode stays, and port C keeps its bits.
#pragma once
#include <cstdint>
#include <functional>

namespace pc98 {

class SystemPort {
public:
    static constexpr uint8_t buzzer_mute_bit = 3;

    uint8_t read(int port_index) const { return port_index == 0 ? port_c_ : 0xFF; }
    void write(int port_index, uint8_t value);

    bool buzzer_sounding() const { return !((port_c_ >> buzzer_mute_bit) & 1); }
    // The buzzer's gate changed: true = the beeper's output reaches the speaker.
    std::function<void(bool sounding)> on_buzzer_gate;

private:
    void set_port_c(uint8_t value);

    uint8_t port_c_ = 0x08;  // after the firmware: buzzer muted, the other outputs low
};

} // namespace pc98
