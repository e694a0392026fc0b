#include "platform/host/audio/wav_sink.h"

namespace pc98 {

std::unique_ptr<WavSink> WavSink::create(const std::string& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return nullptr;
    return std::unique_ptr<WavSink>(new WavSink(file));
}

WavSink::~WavSink() { close(); }

void WavSink::write(const int16_t* left_right, size_t frames) {
    if (!file_)
        return;
    buffer_.insert(buffer_.end(), left_right, left_right + 2 * frames);
    if (buffer_.size() >= 2 * buffer_frames)
        flush();
}

void WavSink::flush() {
    if (!buffer_.empty())
        sf_writef_short(file_, buffer_.data(), sf_count_t(buffer_.size() / 2));
    buffer_.clear();
}

void WavSink::close() {
    if (!file_)
        return;
    flush();
    sf_close(file_);
    file_ = nullptr;
}

} // namespace pc98
