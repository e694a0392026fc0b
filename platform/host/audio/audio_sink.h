// Where the mixed sound goes: 44100 Hz, 16-bit, stereo frames (left, right).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc98 {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void write(const int16_t* left_right, size_t frames) = 0;
    // Frames written but not yet heard; a live device paces the machine with it.
    virtual uint64_t queued_frames() const { return 0; }
    // True for a device played in real time.
    virtual bool live() const { return false; }
    // How far a live machine runs ahead of the ear, in ms: enough that the device's next pull
    // never finds the queue short, however unevenly the machine gets its turns.
    static constexpr int default_lead_ms = 20;
    virtual int lead_ms() const { return default_lead_ms; }
    // Plays or writes out what is still held; later writes are dropped.
    virtual void close() {}
};

class NullSink : public AudioSink {
public:
    void write(const int16_t*, size_t) override {}
};

// Keeps every frame in a vector its owner holds: renders read back in memory.
class MemorySink : public AudioSink {
public:
    explicit MemorySink(std::vector<int16_t>& samples) : samples_(samples) {}
    void write(const int16_t* left_right, size_t frames) override
    {
        samples_.insert(samples_.end(), left_right, left_right + 2 * frames);
    }

private:
    std::vector<int16_t>& samples_;
};

} // namespace pc98
