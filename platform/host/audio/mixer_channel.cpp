#include "platform/host/audio/mixer_channel.h"

#include <algorithm>

namespace pc98 {

void MixerChannel::mix_into(float* left_right, size_t frames, float gain) {
    size_t n = std::min(frames, available());
    const float* from = queue_.data() + read_;
    for (size_t i = 0; i < 2 * n; ++i)
        left_right[i] += from[i] * gain;
    read_ += 2 * n;
    // Compact once the consumed part dominates, so the queue stays small.
    if (read_ > 8192 && read_ * 2 > queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(read_));
        read_ = 0;
    }
}

void MixerChannel::append_mono(const float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        queue_.push_back(samples[i]);
        queue_.push_back(samples[i]);
    }
}

void MixerChannel::append_stereo(const float* left_right, size_t frames) {
    queue_.insert(queue_.end(), left_right, left_right + 2 * frames);
}

void MixerChannel::append_silence(size_t frames) { queue_.resize(queue_.size() + 2 * frames, 0.0f); }

} // namespace pc98
