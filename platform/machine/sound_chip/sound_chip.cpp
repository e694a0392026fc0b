#include "platform/machine/sound_chip/sound_chip.h"

#include <algorithm>

namespace pc98 {
namespace {

// Each level's output amplitude in the resistor model of the chip's output stage: about 3 dB
// a step, level 15 = full scale.
constexpr std::array<float, 16> amplitudes{0.0f,    0.0067f, 0.0116f, 0.0168f, 0.0250f, 0.0338f,
                                           0.0492f, 0.0661f, 0.0956f, 0.1293f, 0.1865f, 0.2510f,
                                           0.3654f, 0.4969f, 0.7305f, 1.0f};

// Bits each SSG register keeps; the rest read back as zero.
constexpr std::array<uint8_t, 16> register_masks{0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                                 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};

uint64_t clocks_at(Ticks time) { return uint64_t(time / SoundChip::ticks_per_clock); }

Ticks time_of_clock(uint64_t clock) { return Ticks(clock) * SoundChip::ticks_per_clock; }

} // namespace

float ssg_amplitude(uint8_t level) { return amplitudes[level & 0x0F]; }

SoundChip::SoundChip(uint8_t interrupt_setting) : interrupt_setting_(interrupt_setting & 3) {
    // After reset the mixer has everything off and both ports are inputs.
    registers_[mixer] = 0x3F;
}

uint8_t SoundChip::read_data() const {
    // Port A is wired to the board's interrupt jumpers; nothing drives its other bits or port B.
    if (address_ == io_port_a && !(registers_[mixer] & 0x40))
        return uint8_t(interrupt_setting_ << 6 | 0x3F);
    if (address_ == io_port_b && !(registers_[mixer] & 0x80))
        return 0xFF;
    return registers_[address_];
}

void SoundChip::write_data(Ticks time, uint8_t value) {
    advance_to(time);
    const uint8_t reg = address_;
    // Registers above 15 belong to the FM part (0x27 is its timer control): kept, not modelled.
    const uint8_t kept = reg < 16 ? uint8_t(value & register_masks[reg]) : value;
    registers_[reg] = kept;
    if (reg >= level_a && reg < level_a + 3) {
        // The PCM case, three of these a sample: the channel's output comes from the value in
        // hand and the sum from the outputs as they were, so nothing waits on what was just stored.
        const int channel = reg - level_a;
        const float written = channel_open(channel) ? ssg_amplitude(kept) : 0.0f;
        const float a = channel == 0 ? written : channel_outputs_[0];
        const float b = channel == 1 ? written : channel_outputs_[1];
        const float c = channel == 2 ? written : channel_outputs_[2];
        channel_outputs_ = {a, b, c};
        report(time, a + b + c);
        return;
    }
    if (reg == mixer) {
        // A generator switched on starts a fresh period.
        tone_countdown_ = {tone_half_period(0), tone_half_period(1), tone_half_period(2)};
        noise_countdown_ = noise_period();
        refresh_channels();
    }
    update_output(time);
}

// A tone channel toggles every 8 x TP clocks (a square wave of 16 x TP clocks); TP 0 acts as 1.
uint32_t SoundChip::tone_half_period(int channel) const {
    uint32_t period = registers_[2 * channel] | (registers_[2 * channel + 1] & 0x0F) << 8;
    return 8 * std::max<uint32_t>(period, 1);
}

// The noise shift register steps every 16 x NP clocks; NP 0 acts as 1.
uint32_t SoundChip::noise_period() const {
    return 16 * std::max<uint32_t>(registers_[6] & 0x1F, 1);
}

// Whether the channel's tone and noise let its level through now.
bool SoundChip::channel_open(int channel) const {
    bool tone_high = !tone_enabled(channel) || tone_bit_[channel];
    bool noise_high = !noise_enabled(channel) || (noise_shift_ & 1);
    return tone_high && noise_high;
}

float SoundChip::channel_output(int channel) const {
    // Level bit 4 selects the envelope generator, which is not modelled: the low four bits play.
    return channel_open(channel) ? ssg_amplitude(registers_[level_a + channel]) : 0.0f;
}

void SoundChip::refresh_channels() {
    for (int c = 0; c < 3; ++c)
        channel_outputs_[c] = channel_output(c);
}

void SoundChip::update_output(Ticks time) {
    report(time, channel_outputs_[0] + channel_outputs_[1] + channel_outputs_[2]);
}

void SoundChip::report(Ticks time, float level) {
    if (level == output_)
        return;
    output_ = level;
    if (output_changed)
        output_changed(time, level);
}

void SoundChip::advance_to(Ticks time) {
    uint64_t target = clocks_at(time);
    if (target <= clock_)
        return;
    // With every generator off (the PCM case) nothing moves between writes.
    if (!generators_running()) {
        clock_ = target;
        return;
    }
    bool noise_used = (registers_[mixer] & 0x38) != 0x38;
    while (clock_ < target) {
        uint64_t step = target - clock_;
        for (int c = 0; c < 3; ++c)
            if (tone_enabled(c))
                step = std::min<uint64_t>(step, tone_countdown_[c]);
        if (noise_used)
            step = std::min<uint64_t>(step, noise_countdown_);
        step_generators(step);
        refresh_channels();
        update_output(time_of_clock(clock_));
    }
}

// Disabled generators stand still; enabled ones count down `clocks` and fire at zero.
void SoundChip::step_generators(uint64_t clocks) {
    clock_ += clocks;
    for (int c = 0; c < 3; ++c) {
        if (!tone_enabled(c))
            continue;
        tone_countdown_[c] -= uint32_t(clocks);
        if (tone_countdown_[c] == 0) {
            tone_bit_[c] = !tone_bit_[c];
            tone_countdown_[c] = tone_half_period(c);
        }
    }
    if ((registers_[mixer] & 0x38) != 0x38) {
        noise_countdown_ -= uint32_t(clocks);
        if (noise_countdown_ == 0) {
            // 17-bit register, taps at bits 0 and 3, new bit in at the top.
            uint32_t feedback = (noise_shift_ ^ noise_shift_ >> 3) & 1;
            noise_shift_ = noise_shift_ >> 1 | feedback << 16;
            noise_countdown_ = noise_period();
        }
    }
}

} // namespace pc98
