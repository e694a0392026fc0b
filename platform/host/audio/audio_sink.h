// Where the mixed sound goes: 44100 Hz, 16-bit, stereo frames (left, right).
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc98 {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void write(const int16_t* left_right, size_t frames) = 0;
    // Frames written but not yet heard; a live device paces the machine with it.
    virtual uint64_t queued_frames() const { return 0; }
    // True for a device played in real time.
    virtual bool live() const { return false; }
    // Plays or writes out what is still held; later writes are dropped.
    virtual void close() {}
};

class NullSink : public AudioSink {
public:
    void write(const int16_t*, size_t) override {}
};

} // namespace pc98
