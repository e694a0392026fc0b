// Where the machine's sound goes. The chips report their levels; an output turns them into the
// sound a listener hears. A program that sounds names the host's output in its settings
// (platform/host/audio/mixed_output.h); the others leave it out, stay silent, and link no sound
// library.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

class Speaker;
class SoundChip;
class Pcm86;

// The chips that sound; the SSG and the PCM unit are null without the 86 board.
struct SoundSources {
    Speaker& speaker;
    SoundChip* ssg;
    Pcm86* pcm86;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Every level change up to `time` has been reported: render up to there.
    virtual void render_until(Ticks time) = 0;
    // The run's end: what is still held is written out.
    virtual void finish() = 0;
    // While a live device plays, how far the machine may run (it keeps its lead over the ear);
    // none when the output is not played in real time.
    virtual std::optional<Ticks> live_limit(Ticks now) const = 0;
};

struct SoundOutputChoice {
    std::unique_ptr<SoundOutput> output;  // null: silence, which needs no rendering
    std::string note;                     // "auto" found no sound device: one line, and the run goes on
    std::string error;                    // the sound file asked for cannot be created: the run must not go on
};

// Opens the output PC98_AUDIO names ("auto", "wav:FILE", ...) with the chips it renders.
using SoundOutputOpener = SoundOutputChoice (*)(const std::string& setting, const SoundSources& sources);

} // namespace pc98
