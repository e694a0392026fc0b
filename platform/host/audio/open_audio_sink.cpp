#include "platform/host/audio/open_audio_sink.h"

#include "platform/host/audio/alsa_sink.h"
#include "platform/host/audio/wav_sink.h"

namespace pc98 {

AudioSinkChoice open_audio_sink(const std::string& setting) {
    AudioSinkChoice choice;
    if (setting.starts_with("wav:")) {
        std::string path = setting.substr(4);
        choice.sink = WavSink::create(path);
        if (!choice.sink) {
            choice.error = "PC98_AUDIO: the sound file " + path + " cannot be created";
            choice.failed = true;
        }
    } else if (setting != "none") {
        choice.sink = AlsaSink::open();
        if (!choice.sink) {
            choice.note = "no sound device; running silently";
            choice.failed = true;
        }
    }
    if (!choice.sink)
        choice.sink = std::make_unique<NullSink>();
    return choice;
}

} // namespace pc98
