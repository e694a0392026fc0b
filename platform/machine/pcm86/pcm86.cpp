#include "platform/machine/pcm86/pcm86.h"

#include <algorithm>

namespace pc98 {
namespace {

// The rates are 44100 x k / 32 Hz; k by rate code.
constexpr std::array<uint32_t, 8> rate_numerators{32, 24, 16, 12, 8, 6, 4, 3};
constexpr size_t batch_frames = 1024;

} // namespace

Pcm86::Pcm86(uint16_t base) : base_(base) { batch_.reserve(2 * batch_frames); }

double Pcm86::rate_hz() const { return 44100.0 * rate_numerators[fifo_control_ & 7] / 32; }

uint8_t Pcm86::read_identity() const {
    // High nibble 4: the sound chip at 188h; 5: at 288h.
    return uint8_t((base_ == 0x288 ? 0x50 : 0x40) | (identity_bits_ & 0x02));
}

void Pcm86::write_identity(uint8_t value) { identity_bits_ = value & 0x02; }

uint8_t Pcm86::read_status(Ticks now) {
    advance_to(now);
    return uint8_t((level_ == fifo_bytes ? 0x80 : 0) | (level_ == 0 ? 0x40 : 0));
}

void Pcm86::write_volume(Ticks now, uint8_t value) {
    advance_to(now);
    // Select 101 is the PCM volume; the others (the sound chip's paths) are not modelled.
    // The attenuation law is undocumented: linear, 0 loudest, 15 silent.
    if (value >> 5 == 5)
        gain_ = float(15 - (value & 0x0F)) / 15.0f;
}

uint8_t Pcm86::read_fifo_control(Ticks now) {
    advance_to(now);
    return uint8_t((fifo_control_ & ~request_bit) | (request_ ? request_bit : 0));
}

void Pcm86::write_fifo_control(Ticks now, uint8_t value) {
    advance_to(now);
    bool was_playing = playing();
    uint8_t old_rate = fifo_control_ & 7;
    fifo_control_ = value & ~request_bit;
    if (value & reset_bit) {
        head_ = 0;
        level_ = 0;
    }
    if (!(value & request_bit) && request_) {
        request_ = false;
        if (request_changed)
            request_changed(false);
    }
    if (was_playing && (!playing() || old_rate != (value & 7)))
        stop_run(now);
    if (playing() && (!was_playing || old_rate != (value & 7)))
        start_run(now);
    check_request();
}

void Pcm86::write_dac_control(Ticks now, uint8_t value) {
    advance_to(now);
    if (fifo_control_ & interrupt_enable) {
        // Sources differ between value x 128 and (value + 1) x 128 bytes; the board's own
        // document says value x 128, which is kept here.
        threshold_ = uint32_t(value) * 128;
        check_request();
    } else {
        dac_control_ = value;
    }
}

void Pcm86::write_fifo(Ticks now, uint8_t value) {
    advance_to(now);
    if (level_ == fifo_bytes)
        return;  // a full FIFO drops the byte
    fifo_[(head_ + level_) % fifo_bytes] = value;
    ++level_;
}

void Pcm86::advance_to(Ticks now) {
    if (!playing() || now < run_start_)
        return;
    uint64_t due = frames_due(now);
    if (due > frames_played_)
        play_frames(due - frames_played_);
    check_request();
}

std::optional<Ticks> Pcm86::next_request_time() const {
    if (!(fifo_control_ & interrupt_enable) || request_ || !playing() || level_ <= threshold_)
        return std::nullopt;
    uint32_t size = frame_bytes();
    uint64_t frames = (level_ - threshold_ + size - 1) / size;
    // Only whole frames are played: a partial last frame never drains.
    if (level_ - (frames - 1) * size < size)
        return std::nullopt;
    return time_of_frame(frames_played_ + frames);
}

// DAC control: bit 6 set = 8-bit samples; bits 5-4: 11 stereo, 10 left only, 01 right only.
// 00 is taken as one sample per frame that reaches neither side.
uint32_t Pcm86::frame_bytes() const {
    uint32_t sample = (dac_control_ & 0x40) ? 1 : 2;
    return (dac_control_ & 0x30) == 0x30 ? 2 * sample : sample;
}

uint64_t Pcm86::frames_due(Ticks now) const {
    auto elapsed = (unsigned __int128)(now - run_start_);
    return uint64_t(elapsed * 44100 * rate_k_ / (32 * (unsigned __int128)ticks_per_second));
}

// The first moment at which `frame` frames of the run have been played.
Ticks Pcm86::time_of_frame(uint64_t frame) const {
    auto scaled = (unsigned __int128)frame * 32 * ticks_per_second;
    uint64_t per = uint64_t(44100) * rate_k_;
    return run_start_ + Ticks((scaled + per - 1) / per);
}

void Pcm86::start_run(Ticks now) {
    run_start_ = now;
    rate_k_ = rate_numerators[fifo_control_ & 7];
    frames_played_ = 0;
    if (output.run_started)
        output.run_started(now, rate_hz());
}

void Pcm86::stop_run(Ticks now) {
    if (output.run_stopped)
        output.run_stopped(now);
}

// Plays `count` frames from the FIFO; an empty FIFO plays silence and consumes nothing.
void Pcm86::play_frames(uint64_t count) {
    frames_played_ += count;
    while (count > 0) {
        size_t n = size_t(std::min<uint64_t>(count, batch_frames));
        batch_.resize(2 * n);
        for (size_t i = 0; i < n; ++i)
            decode_frame(&batch_[2 * i]);
        if (output.frames)
            output.frames(batch_.data(), n);
        count -= n;
    }
}

void Pcm86::decode_frame(float* left_right) {
    left_right[0] = left_right[1] = 0.0f;
    uint32_t size = frame_bytes();
    if (level_ < size)
        return;
    bool eight_bit = dac_control_ & 0x40;
    auto sample = [&] {
        if (eight_bit)
            return float(int8_t(pop())) / 128.0f;
        uint8_t high = pop();  // 16-bit samples are big-endian
        return float(int16_t(uint16_t(high << 8 | pop()))) / 32768.0f;
    };
    switch (dac_control_ & 0x30) {
    case 0x30:
        left_right[0] = sample() * gain_;
        left_right[1] = sample() * gain_;
        break;
    case 0x20: left_right[0] = sample() * gain_; break;
    case 0x10: left_right[1] = sample() * gain_; break;
    default: sample(); break;
    }
}

uint8_t Pcm86::pop() {
    uint8_t value = fifo_[head_];
    head_ = (head_ + 1) % fifo_bytes;
    --level_;
    return value;
}

void Pcm86::check_request() {
    if ((fifo_control_ & interrupt_enable) && !request_ && level_ <= threshold_) {
        request_ = true;
        if (request_changed)
            request_changed(true);
    }
}

} // namespace pc98
