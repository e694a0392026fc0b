#include "platform/host/audio/alsa_sink.h"

#include <alsa/asoundlib.h>

namespace pc98 {
namespace {

void quiet(const char*, int, const char*, int, const char*, ...) {}

// Room for 40 ms; the machine keeps only about 20 ms ahead, so playback starts after one
// period (10 ms) instead of waiting for a full buffer.
constexpr unsigned buffer_us = 40000;

bool configure(snd_pcm_t* pcm) {
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 1,
                           buffer_us) < 0)
        return false;
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0)
        return false;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    return snd_pcm_sw_params_current(pcm, sw) == 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, sw, period) == 0 &&
           snd_pcm_sw_params(pcm, sw) == 0;
}

} // namespace

std::unique_ptr<AlsaSink> AlsaSink::open() {
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    if (!configure(pcm)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaSink>(new AlsaSink(pcm));
}

AlsaSink::~AlsaSink() { close(); }

void AlsaSink::write(const int16_t* left_right, size_t frames) {
    while (pcm_ && frames > 0) {
        snd_pcm_sframes_t done = snd_pcm_writei(pcm_, left_right, frames);
        if (done < 0) {
            // An underrun (the machine fell behind) or a suspend: restart and go on.
            if (snd_pcm_recover(pcm_, int(done), 1) < 0)
                return;
            continue;
        }
        left_right += 2 * done;
        frames -= size_t(done);
    }
}

uint64_t AlsaSink::queued_frames() const {
    snd_pcm_sframes_t delay = 0;
    if (!pcm_ || snd_pcm_delay(pcm_, &delay) < 0 || delay < 0)
        return 0;
    return uint64_t(delay);
}

void AlsaSink::close() {
    if (!pcm_)
        return;
    snd_pcm_drain(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

} // namespace pc98
