#include "platform/host/audio/mixed_output.h"

#include <algorithm>

#include "platform/host/audio/open_audio_sink.h"
#include "platform/machine/pcm86/pcm86.h"
#include "platform/machine/sound_chip/sound_chip.h"
#include "platform/machine/speaker/speaker.h"

namespace pc98 {
namespace {

constexpr float beeper_gain = 0.5f, ssg_gain = 0.25f, pcm_gain = 0.5f;

void connect(Mixer& mixer, const SoundSources& sources)
{
    StepChannel& beep = mixer.add_step_channel(beeper_gain);
    sources.speaker.level_changed = [&beep](Ticks time, float level) { beep.set_level(time, level); };
    if (sources.ssg) {
        StepChannel& psg = mixer.add_step_channel(ssg_gain);
        sources.ssg->output_changed = [&psg](Ticks time, float level) { psg.set_level(time, level); };
    }
    if (sources.pcm86) {
        StreamChannel& pcm = mixer.add_stream_channel(pcm_gain);
        sources.pcm86->output = {[&pcm](Ticks time, double rate) { pcm.begin_run(time, rate); },
                                 [&pcm](const float* frames, size_t count) { pcm.push(frames, count); },
                                 [&pcm](Ticks time) { pcm.end_run(time); }};
    }
}

} // namespace

std::optional<Ticks> MixedOutput::live_limit(Ticks now) const
{
    if (!mixer_.sink().live())
        return std::nullopt;
    // What the mixer's sources still hold back (a resampler's block: some 20 ms for an 11025 Hz
    // run, 80 ms at 8 kHz) comes on top of the lead, or a source holding more than the lead
    // would stall the machine with the device run dry.
    const Ticks written = Ticks(mixer_.frames_written()) * ticks_per_output_sample;
    const Ticks lead = Ticks(mixer_.sink().lead_ms()) * ticks_per_millisecond;
    return mixer_.heard_time() + lead + std::max<Ticks>(0, now - written);
}

SoundOutputChoice open_mixed_output(const std::string& setting, const SoundSources& sources)
{
    AudioSinkChoice sink = open_audio_sink(setting);
    SoundOutputChoice choice{nullptr, sink.note, sink.error};
    if (sink.failed)
        return choice;
    auto output = std::make_unique<MixedOutput>(std::move(sink.sink));
    connect(output->mixer(), sources);
    choice.output = std::move(output);
    return choice;
}

} // namespace pc98
