#include "platform/host/audio/step_channel.h"

#include <algorithm>

#include "platform/host/audio/soxr_quality.h"

namespace pc98 {
namespace {

// Constant input for this many bins (about 93 ms) leaves nothing else in the filter.
constexpr uint64_t settle_bins = 32768;
constexpr size_t chunk_bins = 4096;

} // namespace

StepChannel::StepChannel() { resampler_ = create_resampler(bin_rate_hz, output_rate_hz, 1); }

StepChannel::~StepChannel() { soxr_delete(resampler_); }

void StepChannel::set_level(Ticks time, float level) {
    integrate_to(time);
    level_ = level;
}

void StepChannel::produce_until(Ticks time) {
    integrate_to(time);
    resample_bins();
}

void StepChannel::finish() {
    resample_bins();
    resample(bins_.data(), bins_.size());
    bins_.clear();
    for (;;) {
        out_.resize(4096);
        size_t done = 0;
        soxr_process(resampler_, nullptr, 0, nullptr, out_.data(), out_.size(), &done);
        if (done == 0)
            break;
        append_mono(out_.data(), done);
    }
}

// Bin b covers the ticks [b, b + 1) x ticks_per_bin, a whole number of ticks, so every edge
// lands exactly.
void StepChannel::integrate_to(Ticks time) {
    if (time <= time_)
        return;
    constexpr double bin = double(ticks_per_bin);
    uint64_t last_bin = uint64_t(time / ticks_per_bin);
    if (last_bin == bin_) {
        partial_ += double(level_) * double(time - time_) / bin;
    } else {
        Ticks bin_end = Ticks(bin_ + 1) * ticks_per_bin;
        partial_ += double(level_) * double(bin_end - time_) / bin;
        bins_.push_back(float(partial_));
        bins_.insert(bins_.end(), size_t(last_bin - bin_ - 1), level_);
        bin_ = last_bin;
        partial_ = double(level_) * double(time % ticks_per_bin) / bin;
    }
    time_ = time;
}

// Feeds whole groups of `oversampling` bins, so a skipped stretch keeps the decimation phase.
void StepChannel::resample_bins() {
    size_t usable = bins_.size() / oversampling * oversampling;
    size_t i = 0;
    while (i < usable) {
        if (settled_ && bins_[i] == run_value_) {
            size_t j = i;
            while (j < usable && bins_[j] == run_value_)
                ++j;
            size_t skip = (j - i) / oversampling * oversampling;
            if (skip > 0) {
                std::vector<float> held(skip / oversampling, settled_output_);
                append_mono(held.data(), held.size());
                i += skip;
                continue;
            }
        }
        size_t n = std::min(chunk_bins, usable - i);
        resample(&bins_[i], n);
        i += n;
    }
    bins_.erase(bins_.begin(), bins_.begin() + ptrdiff_t(usable));
}

void StepChannel::resample(const float* bins, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if (bins[k] == run_value_) {
            ++run_bins_;
        } else {
            run_value_ = bins[k];
            run_bins_ = 1;
            settled_ = false;
        }
    }
    size_t fed = 0;
    while (fed < count) {
        out_.resize((count - fed) / oversampling + 256);
        size_t used = 0, done = 0;
        soxr_process(resampler_, bins + fed, count - fed, &used, out_.data(), out_.size(), &done);
        append_mono(out_.data(), done);
        if (done > 0)
            settled_output_ = out_[done - 1];
        fed += used;
        if (used == 0 && done == 0)
            break;
    }
    if (run_bins_ >= settle_bins && !settled_)
        settled_ = true;
}

} // namespace pc98
