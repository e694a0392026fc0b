// The PCM unit of the 86 sound board: a 32 KB FIFO of signed 8- or 16-bit frames that the
// board plays at one of eight rates derived from 44.1 kHz, with a request (interrupt) raised
// when the bytes left fall to a threshold. Playback is computed from time when the board is
// touched, never sample by sample: frames played = floor(elapsed x rate).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

// Where the frames a running board plays go (the host's sound mixer).
struct Pcm86Output {
    std::function<void(Ticks time, double rate_hz)> run_started;
    std::function<void(const float* left_right, size_t frames)> frames;  // of the current run
    std::function<void(Ticks time)> run_stopped;
};

class Pcm86 {
public:
    static constexpr uint32_t fifo_bytes = 32768;

    // `base` is the sound chip's address port, 0x188 or 0x288; the identity port tells which.
    explicit Pcm86(uint16_t base);

    Pcm86Output output;
    // The request (interrupt) line: true when the request rises, false when it is cleared.
    std::function<void(bool raised)> request_changed;

    // Every access carries the machine's time (ticks); the board catches up to it first.
    uint8_t read_identity() const;                             // A460h
    void write_identity(uint8_t value);                        // A460h
    uint8_t read_status(Ticks now);                            // A466h: bit 7 full, 6 empty
    void write_volume(Ticks now, uint8_t value);               // A466h
    uint8_t read_fifo_control(Ticks now);                      // A468h
    void write_fifo_control(Ticks now, uint8_t value);         // A468h
    uint8_t read_dac_control() const { return dac_control_; }  // A46Ah
    void write_dac_control(Ticks now, uint8_t value);          // A46Ah
    void write_fifo(Ticks now, uint8_t value);                 // A46Ch

    // Plays the frames due up to `now` and raises the request if the level reached the
    // threshold. The machine calls it before rendering sound and at next_request_time().
    void advance_to(Ticks now);

    // When the request will rise if nothing else touches the board; nullopt when it will not
    // (stopped, interrupt disabled, already raised). Ask again after every access.
    std::optional<Ticks> next_request_time() const;

    bool sound_chip_masked() const { return identity_bits_ & 0x02; }
    bool request() const { return request_; }
    uint32_t bytes_queued() const { return level_; }
    uint32_t threshold_bytes() const { return threshold_; }
    double rate_hz() const;
    float gain() const { return gain_; }

private:
    static constexpr uint8_t run_bit = 0x80, record_bit = 0x40, interrupt_enable = 0x20,
                             request_bit = 0x10, reset_bit = 0x08;

    bool playing() const { return (fifo_control_ & (run_bit | record_bit)) == run_bit; }
    uint32_t frame_bytes() const;
    uint64_t frames_due(Ticks now) const;
    Ticks time_of_frame(uint64_t frame) const;
    void start_run(Ticks now);
    void stop_run(Ticks now);
    void play_frames(uint64_t count);
    void decode_frame(float* left_right);
    uint8_t pop();
    void check_request();

    uint16_t base_;
    uint8_t identity_bits_ = 0;
    uint8_t fifo_control_ = 0;
    uint8_t dac_control_ = 0;
    float gain_ = 1.0f;
    uint32_t threshold_ = 0;
    bool request_ = false;

    std::vector<uint8_t> fifo_ = std::vector<uint8_t>(fifo_bytes);
    uint32_t head_ = 0;   // next byte to play
    uint32_t level_ = 0;  // bytes queued

    // The current run: its start, its rate numerator (44100 x k / 32 Hz) and frames played.
    Ticks run_start_ = 0;
    uint32_t rate_k_ = 32;
    uint64_t frames_played_ = 0;
    std::vector<float> batch_;
};

} // namespace pc98
