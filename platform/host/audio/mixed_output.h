// The host's sound output: the beeper, the SSG and the PCM unit mixed into the sink PC98_AUDIO
// names (open_audio_sink.h), in machine time.
#pragma once
#include <memory>
#include <string>

#include "platform/host/audio/mixer.h"
#include "platform/machine/sound_output.h"

namespace pc98 {

class MixedOutput : public SoundOutput {
public:
    explicit MixedOutput(std::unique_ptr<AudioSink> sink) : mixer_(std::move(sink)) {}
    Mixer& mixer() { return mixer_; }

    void render_until(Ticks time) override { mixer_.render_until(time); }
    void finish() override { mixer_.finish(); }
    std::optional<Ticks> live_limit(Ticks now) const override;

private:
    Mixer mixer_;
};

// A SoundOutputOpener: the mixer on the named sink, with a channel for each chip.
SoundOutputChoice open_mixed_output(const std::string& setting, const SoundSources& sources);

} // namespace pc98
