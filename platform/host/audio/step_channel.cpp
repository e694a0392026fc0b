#include "platform/host/audio/step_channel.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/host/audio/soxr_quality.h"

namespace pc98 {
namespace {

// Constant input for this many bins (about 93 ms) leaves nothing else in the filter.
constexpr uint64_t settle_bins = 32768;
constexpr size_t chunk_bins = 4096;
// Fewer bins of one level than this are written, not held.
constexpr size_t short_run_bins = 32;

// The area under `level` for `ticks`, in bin units. A level of +0 gives +0 exactly, so its
// division is skipped (the beeper's low half of every pulse).
double area(float level, Ticks ticks) {
    if (std::bit_cast<uint32_t>(level) == 0)
        return 0.0;
    return double(level) * double(ticks) / double(StepChannel::ticks_per_bin);
}

// count copies of value, four to a store.
void fill(float* to, size_t count, float value) {
    using Four = float __attribute__((vector_size(16)));
    const Four four = {value, value, value, value};
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        std::memcpy(to + i, &four, sizeof four);
    for (; i < count; ++i)
        to[i] = value;
}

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
    write_out_held();
    resample(bins_.data(), bins_used_);
    bins_used_ = 0;
    for (;;) {
        out_.resize(4096);
        size_t done = 0;
        soxr_process(resampler_, nullptr, 0, nullptr, out_.data(), out_.size(), &done);
        if (done == 0)
            break;
        append_mono(out_.data(), done);
    }
}

// Bins of one value join the held run when they repeat it bit for bit.
void StepChannel::add_bins(size_t count, float value) {
    if (count == 0)
        return;
    if (held_bins_ > 0 && std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(held_value_)) {
        held_bins_ += count;
        return;
    }
    write_out_held();
    held_bins_ = count;
    held_value_ = value;
}

void StepChannel::write_out_held() {
    if (held_bins_ == 0)
        return;
    if (bins_used_ + held_bins_ > bins_.size())
        bins_.resize(std::max(2 * bins_.size(), bins_used_ + held_bins_));
    fill(bins_.data() + bins_used_, held_bins_, held_value_);
    bins_used_ += held_bins_;
    held_bins_ = 0;
}

// The bin just completed, then `whole` bins of the level, into bins_ at once: a level that
// changes within a few bins (the beeper's pulses, the SSG's samples) costs less written than held.
void StepChannel::write_bins(float completed, size_t whole) {
    write_out_held();
    if (bins_used_ + whole + 1 > bins_.size()) [[unlikely]]
        bins_.resize(std::max(2 * bins_.size(), bins_used_ + whole + 1));
    float* to = bins_.data() + bins_used_;
    to[0] = completed;
    for (size_t i = 1; i <= whole; ++i)
        to[i] = level_;
    bins_used_ += whole + 1;
}

// Bin b covers the ticks [b, b + 1) x ticks_per_bin, a whole number of ticks, so every edge
// lands exactly.
void StepChannel::integrate_to(Ticks time) {
    if (time <= time_)
        return;
    uint64_t last_bin = uint64_t(time / ticks_per_bin);
    if (last_bin == bin_) {
        partial_ += area(level_, time - time_);
    } else {
        Ticks bin_end = Ticks(bin_ + 1) * ticks_per_bin;
        partial_ += area(level_, bin_end - time_);
        const size_t whole = size_t(last_bin - bin_ - 1);
        if (whole < short_run_bins) {
            write_bins(float(partial_), whole);
        } else {
            add_bins(1, float(partial_));
            add_bins(whole, level_);
        }
        bin_ = last_bin;
        partial_ = area(level_, time % ticks_per_bin);
    }
    time_ = time;
}

// Feeds whole groups of `oversampling` bins, so a skipped stretch keeps the decimation phase.
void StepChannel::resample_bins() {
    const size_t usable = (bins_used_ + held_bins_) / oversampling * oversampling;
    if (settled_ && bins_used_ == 0 && held_value_ == run_value_) {
        // All of it repeats the settled level: the same as the skip below, without the bins.
        append_mono_held(settled_output_, usable / oversampling);
        held_bins_ -= usable;
        return;
    }
    write_out_held();
    const float* bins = bins_.data();
    size_t i = 0;
    while (i < usable) {
        if (settled_ && bins[i] == run_value_) {
            size_t j = i;
            while (j < usable && bins[j] == run_value_)
                ++j;
            size_t skip = (j - i) / oversampling * oversampling;
            if (skip > 0) {
                append_mono_held(settled_output_, skip / oversampling);
                i += skip;
                continue;
            }
        }
        size_t n = std::min(chunk_bins, usable - i);
        resample(bins + i, n);
        i += n;
    }
    // Fewer than `oversampling` bins stay for the next time.
    bins_used_ -= usable;
    std::memmove(bins_.data(), bins + usable, bins_used_ * sizeof(float));
}

// The run of equal bins the input ends with: only the last value and its length matter, and
// whether any bin broke the run that was going.
void StepChannel::track_run(const float* bins, size_t count) {
    if (count == 0)
        return;
    const float last = bins[count - 1];
    size_t start = count - 1;
    while (start > 0 && bins[start - 1] == last)
        --start;
    if (start == 0 && last == run_value_) {
        run_bins_ += count;
        return;
    }
    run_value_ = last;
    run_bins_ = count - start;
    settled_ = false;
}

void StepChannel::resample(const float* bins, size_t count) {
    track_run(bins, count);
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
