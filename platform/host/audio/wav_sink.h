// Sound into a WAV file: 44100 Hz, 16-bit PCM, stereo.
#pragma once
#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/audio/audio_sink.h"

namespace pc98 {

class WavSink : public AudioSink {
public:
    // Null when the file cannot be created.
    static std::unique_ptr<WavSink> create(const std::string& path);
    ~WavSink() override;

    void write(const int16_t* left_right, size_t frames) override;
    void close() override;

private:
    // Frames gather here and go to the file in large writes (a render gives a few hundred).
    static constexpr size_t buffer_frames = 16384;

    explicit WavSink(SNDFILE* file) : file_(file) {}
    void flush();

    SNDFILE* file_;
    std::vector<int16_t> buffer_;  // interleaved left, right
};

} // namespace pc98
