#include "platform/host/audio/mixer_channel.h"

#include <algorithm>
#include <bit>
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

// to[i] += product for every i, where product = sample x gain: the same sums as add_scaled
// over `count` copies of the sample.
void add_product(float* to, size_t count, float product) {
    using Four = float __attribute__((vector_size(16)));
    const Four add = {product, product, product, product};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Four sum;
        std::memcpy(&sum, to + i, sizeof sum);
        sum += add;
        std::memcpy(to + i, &sum, sizeof sum);
    }
    for (; i < count; ++i)
        to[i] += product;
}

} // namespace

void MixerChannel::mix_into(float* left_right, size_t frames, float gain) {
    const size_t queued = std::min(frames, (queue_.size() - read_) / 2);
    add_scaled(left_right, queue_.data() + read_, 2 * queued, gain);
    read_ += 2 * queued;
    const size_t held = std::min(frames - queued, held_frames_);
    add_product(left_right + 2 * queued, 2 * held, held_ * gain);
    held_frames_ -= held;
    // Compact once the consumed part dominates, so the queue stays small.
    if (read_ > 8192 && read_ * 2 > queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(read_));
        read_ = 0;
    }
}

void MixerChannel::write_out_held() {
    if (held_frames_ == 0)
        return;
    const size_t old_size = queue_.size();
    queue_.resize(old_size + 2 * held_frames_);
    std::fill(queue_.begin() + ptrdiff_t(old_size), queue_.end(), held_);
    held_frames_ = 0;
}

float* MixerChannel::extend_queue(size_t floats) {
    write_out_held();
    const size_t old_size = queue_.size();
    queue_.resize(old_size + floats);
    return queue_.data() + old_size;
}

void MixerChannel::append_mono(const float* samples, size_t count) {
    float* to = extend_queue(2 * count);
    for (size_t i = 0; i < count; ++i)
        to[2 * i] = to[2 * i + 1] = samples[i];
}

// Samples of one value join the held run when they repeat it bit for bit.
void MixerChannel::append_mono_held(float sample, size_t count) {
    if (count == 0)
        return;
    if (held_frames_ == 0 || std::bit_cast<uint32_t>(sample) != std::bit_cast<uint32_t>(held_)) {
        write_out_held();
        held_ = sample;
    }
    held_frames_ += count;
}

void MixerChannel::append_stereo(const float* left_right, size_t frames) {
    write_out_held();
    queue_.insert(queue_.end(), left_right, left_right + 2 * frames);
}

void MixerChannel::append_silence(size_t frames) { append_mono_held(0.0f, frames); }

} // namespace pc98
