#include "platform/host/audio/mixer_channel.h"

#include <algorithm>
#include <cstring>

namespace pc98 {

namespace {

// to[i] += from[i] x gain, four at a time: each sample gets the same product and sum as it
// would alone, so the result is the same as the plain loop's.
void add_scaled(float* to, const float* from, size_t count, float gain) {
    using Four = float __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Four sum, add;
        std::memcpy(&sum, to + i, sizeof sum);
        std::memcpy(&add, from + i, sizeof add);
        sum += add * gain;
        std::memcpy(to + i, &sum, sizeof sum);
    }
    for (; i < count; ++i)
        to[i] += from[i] * gain;
}

} // namespace

void MixerChannel::mix_into(float* left_right, size_t frames, float gain) {
    size_t n = std::min(frames, available());
    add_scaled(left_right, queue_.data() + read_, 2 * n, gain);
    read_ += 2 * n;
    // Compact once the consumed part dominates, so the queue stays small.
    if (read_ > 8192 && read_ * 2 > queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(read_));
        read_ = 0;
    }
}

float* MixerChannel::extend_queue(size_t floats) {
    const size_t old_size = queue_.size();
    queue_.resize(old_size + floats);
    return queue_.data() + old_size;
}

void MixerChannel::append_mono(const float* samples, size_t count) {
    float* to = extend_queue(2 * count);
    for (size_t i = 0; i < count; ++i)
        to[2 * i] = to[2 * i + 1] = samples[i];
}

void MixerChannel::append_mono_held(float sample, size_t count) {
    std::fill_n(extend_queue(2 * count), 2 * count, sample);
}

void MixerChannel::append_stereo(const float* left_right, size_t frames) {
    queue_.insert(queue_.end(), left_right, left_right + 2 * frames);
}

void MixerChannel::append_silence(size_t frames) { queue_.resize(queue_.size() + 2 * frames, 0.0f); }

} // namespace pc98
