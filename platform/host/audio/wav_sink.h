// Sound into a WAV file: 44100 Hz, 16-bit PCM, stereo.
#pragma once
#include <sndfile.h>

#include <memory>
#include <string>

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
    explicit WavSink(SNDFILE* file) : file_(file) {}
    SNDFILE* file_;
};

} // namespace pc98
