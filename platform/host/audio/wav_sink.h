// Sound into a WAV file: 44100 Hz, 16-bit PCM, stereo. A WAV file's sizes are 32 bits: the
// sound stops at the last whole frame they can count (6 h 45 min), and the write that reaches
// it throws, once, so that the run ends there with the file complete and its sizes right.
#pragma once
#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/audio/audio_sink.h"

namespace pc98 {

class WavSink : public AudioSink {
public:
    // The frames whose data the RIFF sizes can still count (36 header bytes, 4 a frame).
    static constexpr uint64_t max_frames = (0xFFFFFFFFull - 36) / 4;

    // Null when the file cannot be created. `frame_limit` is for the tests.
    static std::unique_ptr<WavSink> create(const std::string& path, uint64_t frame_limit = max_frames);
    ~WavSink() override;

    void write(const int16_t* left_right, size_t frames) override;
    void close() override;

private:
    // Frames gather here and go to the file in large writes (a render gives a few hundred).
    static constexpr size_t buffer_frames = 16384;

    WavSink(SNDFILE* file, uint64_t frame_limit) : file_(file), frames_left_(frame_limit) {}
    void flush();

    SNDFILE* file_;
    uint64_t frames_left_;
    bool full_ = false;
    std::vector<int16_t> buffer_;  // interleaved left, right
};

} // namespace pc98
