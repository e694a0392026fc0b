// The SSG part of the 86 board's sound chip: three square-wave tone channels, one noise
// generator, a mixer and two I/O ports, reached through an address port (188h or 288h) and a
// data port (18Ah or 28Ah). Programs that play PCM through it switch tone and noise off and
// write levels, so each channel is a steady voltage; the chip reports every change of its
// summed output with the exact time, and generates tone and noise edges lazily up to a time.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

class SoundChip {
public:
    // `interrupt_setting` (0..3) is what the board's jumpers put on I/O port A bits 7-6.
    explicit SoundChip(uint8_t interrupt_setting);

    // Summed output of the three channels, 0.0 to 3.0, from `time` (machine ticks) on.
    std::function<void(Ticks time, float level)> output_changed;

    // Address port. Reads give the status: bit 7 busy is never set, since the chip accepts
    // a write at once here.
    uint8_t read_status() const { return 0x00; }
    void write_address(uint8_t reg) { address_ = reg; }

    // Data port, for the selected register.
    uint8_t read_data() const;
    void write_data(Ticks time, uint8_t value);

    // Runs the tone and noise generators up to `time`, reporting their edges. Call it before
    // rendering sound; port writes call it themselves.
    void advance_to(Ticks time);

    float output() const { return output_; }

    // The chip's clock: the board's 7.9872 MHz master clock divided by four.
    static constexpr uint64_t clock_hz = 1996800;
    static constexpr Ticks ticks_per_clock = ticks_per_second / clock_hz;
    static_assert(ticks_per_second % clock_hz == 0);

private:
    static constexpr uint8_t mixer = 7, level_a = 8, io_port_a = 14, io_port_b = 15;

    bool tone_enabled(int channel) const { return !(registers_[mixer] & (1u << channel)); }
    bool noise_enabled(int channel) const { return !(registers_[mixer] & (8u << channel)); }
    bool generators_running() const { return (registers_[mixer] & 0x3F) != 0x3F; }
    uint32_t tone_half_period(int channel) const;
    uint32_t noise_period() const;
    bool channel_open(int channel) const;
    float channel_output(int channel) const;
    void refresh_channels();  // after the generators moved or the mixer changed
    void update_output(Ticks time);
    void report(Ticks time, float level);  // the summed output, when it changed
    void step_generators(uint64_t clocks);

    uint8_t interrupt_setting_;
    uint8_t address_ = 0;
    std::array<uint8_t, 256> registers_{};

    // Generator state, in chip clocks since power-on.
    uint64_t clock_ = 0;
    std::array<uint32_t, 3> tone_countdown_{1, 1, 1};
    std::array<bool, 3> tone_bit_{};
    uint32_t noise_countdown_ = 1;
    uint32_t noise_shift_ = 1;  // 17-bit shift register
    std::array<float, 3> channel_outputs_{};  // channel_output() of each, kept as it changes
    float output_ = 0.0f;
};

// Amplitude of the levels 0..15, level 15 = 1.0 (about 3 dB a step).
float ssg_amplitude(uint8_t level);

} // namespace pc98
