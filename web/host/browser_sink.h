// Sound to the page: each write hands its frames to the page's sound output, the audio worklet
// the machine itself runs in, which queues them and plays them a quantum at a time; it counts
// what it has played, so queued_frames() tells the machine exactly how far it is ahead of the
// ear. The worklet lets the machine run after every quantum it plays, on the same thread, so a
// short lead is enough: one quantum, the mixer's 5 ms slices and a little to spare.
#pragma once
#include "platform/host/audio/audio_sink.h"

namespace web {

class BrowserSink : public pc98::AudioSink {
public:
    void write(const int16_t* left_right, size_t frames) override;
    uint64_t queued_frames() const override;
    bool live() const override { return true; }
    int lead_ms() const override { return 10; }
};

} // namespace web
