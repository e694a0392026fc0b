#include "platform/host/audio/wav_sink.h"

#include <algorithm>
#include <stdexcept>

namespace pc98 {

std::unique_ptr<WavSink> WavSink::create(const std::string& path, uint64_t frame_limit) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return nullptr;
    return std::unique_ptr<WavSink>(new WavSink(file, frame_limit));
}

WavSink::~WavSink() { close(); }

void WavSink::write(const int16_t* left_right, size_t frames) {
    if (!file_ || full_)
        return;
    const size_t kept = size_t(std::min<uint64_t>(frames, frames_left_));
    frames_left_ -= kept;
    buffer_.insert(buffer_.end(), left_right, left_right + 2 * kept);
    if (buffer_.size() >= 2 * buffer_frames || kept < frames)
        flush();
    if (kept < frames) {
        full_ = true;
        throw std::runtime_error("PC98_AUDIO: the sound file is full: a WAV file holds at most 4 GB "
                                 "(6 h 45 min at 44100 Hz); the run ends here, the sound so far kept");
    }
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
