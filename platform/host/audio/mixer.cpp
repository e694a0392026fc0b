#include "platform/host/audio/mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace pc98 {
namespace {

// A sample to 16 bits, clamped to -1.0 .. 1.0: std::lround(value x 32767) without the library
// call. The product has at most 24 significant bits below 2^15, so adding 0.5 in double is
// exact and truncating then rounds halves away from zero as lround does (equal for every float).
// The magnitude is rounded and the sign put back, and the clamp is a minimum and a maximum, so
// that nothing branches on the sample: sound changes sign too often for a branch to be guessed.
int16_t to_pcm(float sample) {
    const double scaled = double(std::min(std::max(sample, -1.0f), 1.0f) * 32767.0f);
    const int32_t magnitude = int32_t(std::fabs(scaled) + 0.5);
    return int16_t(scaled < 0 ? -magnitude : magnitude);
}

} // namespace

Mixer::Mixer(std::unique_ptr<AudioSink> sink) : sink_(std::move(sink)) {
    if (!sink_)
        sink_ = std::make_unique<NullSink>();
}

Mixer::~Mixer() { finish(); }

StepChannel& Mixer::add_step_channel(float gain) {
    auto channel = std::make_unique<StepChannel>();
    StepChannel& result = *channel;
    channels_.push_back(std::move(channel));
    gains_.push_back(gain);
    return result;
}

StreamChannel& Mixer::add_stream_channel(float gain) {
    auto channel = std::make_unique<StreamChannel>(sink_->live());
    StreamChannel& result = *channel;
    channels_.push_back(std::move(channel));
    gains_.push_back(gain);
    return result;
}

void Mixer::render_until(Ticks time) {
    // In slices, so that a long quiet stretch never piles up in the sources' queues.
    constexpr Ticks slice = 50 * ticks_per_millisecond;
    while (!finished_ && rendered_ < time) {
        rendered_ = std::min(time, rendered_ + slice);
        render_slice(rendered_);
    }
}

void Mixer::render_slice(Ticks time) {
    // Without sources the mixer writes silence at the pace of time.
    uint64_t due = output_samples_at(time);
    size_t ready = channels_.empty() ? size_t(due - std::min(due, written_)) : SIZE_MAX;
    for (auto& channel : channels_) {
        channel->produce_until(time);
        ready = std::min(ready, channel->available());
    }
    mix_and_write(ready);
}

void Mixer::finish() {
    if (finished_)
        return;
    size_t ready = 0;
    for (auto& channel : channels_) {
        channel->finish();
        ready = std::max(ready, channel->available());
    }
    mix_and_write(ready);
    sink_->close();
    finished_ = true;
}

Ticks Mixer::heard_time() const {
    uint64_t heard = written_ - std::min(written_, sink_->queued_frames());
    return Ticks(heard) * ticks_per_output_sample;
}

void Mixer::mix_and_write(size_t frames) {
    if (frames == 0)
        return;
    mix_.assign(2 * frames, 0.0f);
    for (size_t c = 0; c < channels_.size(); ++c)
        channels_[c]->mix_into(mix_.data(), frames, gains_[c]);
    pcm_.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const float left = mix_[2 * i], right = mix_[2 * i + 1];
        if (same_sides_ && std::bit_cast<uint32_t>(left) == std::bit_cast<uint32_t>(right)) {
            pcm_[2 * i] = pcm_[2 * i + 1] = to_pcm(left_.filter(left));
            continue;
        }
        if (same_sides_) {
            right_ = left_;  // the state the right side's filter would have reached
            same_sides_ = false;
        }
        pcm_[2 * i] = to_pcm(left_.filter(left));
        pcm_[2 * i + 1] = to_pcm(right_.filter(right));
    }
    sink_->write(pcm_.data(), frames);
    written_ += frames;
}

} // namespace pc98
