// One source of the sound mixer: it turns its device's output into 44100 Hz stereo samples,
// queued until the mixer takes them. Samples are produced as the input allows (a resampler
// holds some back), so each channel may have a different number ready.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

constexpr uint32_t output_rate_hz = 44100;

// Machine time is counted in ticks (virtual_time.h); output sample i starts at i / 44100 s.
constexpr Ticks ticks_per_output_sample = ticks_per_second / output_rate_hz;
static_assert(ticks_per_second % output_rate_hz == 0);

// Output samples that start before `time`.
inline uint64_t output_samples_at(Ticks time) { return uint64_t(time / ticks_per_output_sample); }

class MixerChannel {
public:
    virtual ~MixerChannel() = default;

    // Makes the samples the input up to `time` determines.
    virtual void produce_until(Ticks time) = 0;
    // End of input: lets the resampler give out what it holds.
    virtual void finish() = 0;

    size_t available() const { return (queue_.size() - read_) / 2 + held_frames_; }
    // Adds up to `frames` queued samples, times `gain`, into `left_right` and drops them.
    void mix_into(float* left_right, size_t frames, float gain);

protected:
    void append_mono(const float* samples, size_t count);
    void append_mono_held(float sample, size_t count);  // `count` samples of one value
    void append_stereo(const float* left_right, size_t frames);
    void append_silence(size_t frames);

private:
    float* extend_queue(size_t floats);
    void write_out_held();

    std::vector<float> queue_;  // interleaved left, right
    size_t read_ = 0;
    // After the queue, held_frames_ more frames of held_ on both sides: a source that stands
    // still (a silent device, a settled level) queues no samples.
    float held_ = 0.0f;
    size_t held_frames_ = 0;
};

} // namespace pc98
