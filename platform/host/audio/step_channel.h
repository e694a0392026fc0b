// A mixer source for a device whose output is a level held between changes at exact times
// (the beeper's pulse train, the SSG's levels). The exact area under the level is integrated
// into bins at 4 x 44100 Hz, which the resampler then band-limits and decimates to 44100 Hz.
// A box average at the output rate would alias the pulse train's harmonics into the audible
// band; at 176.4 kHz the images that fold back are the harmonics above 150 kHz, weakened by
// their order and by the bins' own smoothing to some 50 dB below the tone, far under the
// devices' own distortion (a 1 kHz sine measures the same to 0.01 dB as at 352.8 kHz, at half
// the resampling work).
#pragma once
#include <soxr.h>

#include <cstdint>
#include <vector>

#include "platform/host/audio/mixer_channel.h"

namespace pc98 {

class StepChannel : public MixerChannel {
public:
    static constexpr uint32_t oversampling = 4;
    static constexpr uint32_t bin_rate_hz = output_rate_hz * oversampling;
    static constexpr Ticks ticks_per_bin = ticks_per_second / bin_rate_hz;
    static_assert(ticks_per_second % bin_rate_hz == 0);

    StepChannel();
    ~StepChannel() override;
    StepChannel(const StepChannel&) = delete;
    StepChannel& operator=(const StepChannel&) = delete;

    // The level from `time` on. Times must not go backwards; an earlier time counts as the
    // latest one seen.
    void set_level(Ticks time, float level);

    void produce_until(Ticks time) override;
    void finish() override;

private:
    void integrate_to(Ticks time);
    void add_bins(size_t count, float value);
    void write_bins(float completed, size_t whole);
    void write_out_held();
    void resample_bins();
    void resample(const float* bins, size_t count);
    void track_run(const float* bins, size_t count);

    soxr_t resampler_ = nullptr;
    float level_ = 0.0f;
    Ticks time_ = 0;            // integrated up to here
    uint64_t bin_ = 0;          // index of the bin being filled
    double partial_ = 0.0;      // area gathered in that bin, in bin units
    // Whole bins not yet resampled: the first bins_used_ entries of bins_, then held_bins_
    // more of the value held_value_ (a level that stands still costs no writes).
    std::vector<float> bins_;
    size_t bins_used_ = 0;
    size_t held_bins_ = 0;
    float held_value_ = 0.0f;
    std::vector<float> out_;

    // A level that has stood still longer than the filter is long gives a known output: such
    // stretches skip the resampler (its state is the same constant whatever their length).
    float run_value_ = 0.0f;
    uint64_t run_bins_ = 0;
    float settled_output_ = 0.0f;
    bool settled_ = false;
};

} // namespace pc98
