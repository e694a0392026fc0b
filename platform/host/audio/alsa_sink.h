// Sound to the host's sound device ("default"), played as it is written. Writing blocks while
// the device's buffer is full; queued_frames() tells how far the machine is ahead of the ear.
#pragma once
#include <memory>

#include "platform/host/audio/audio_sink.h"

typedef struct _snd_pcm snd_pcm_t;

namespace pc98 {

class AlsaSink : public AudioSink {
public:
    // Null when there is no usable device; the sound library then prints nothing.
    static std::unique_ptr<AlsaSink> open();
    ~AlsaSink() override;

    void write(const int16_t* left_right, size_t frames) override;
    uint64_t queued_frames() const override;
    bool live() const override { return true; }
    void close() override;

private:
    explicit AlsaSink(snd_pcm_t* pcm) : pcm_(pcm) {}
    snd_pcm_t* pcm_;
};

} // namespace pc98
