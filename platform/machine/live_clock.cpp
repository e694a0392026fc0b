#include "platform/machine/live_clock.h"

#include <algorithm>

#include "platform/host/audio/mixer.h"

namespace pc98 {

Ticks LiveClock::target(Ticks now, const Mixer* mixer) const
{
    Ticks allowed;
    if (mixer && mixer->sink().live()) {
        // What the mixer's sources still hold back (a resampler's block: some 20 ms for an
        // 11025 Hz run, 80 ms at 8 kHz) comes on top of the lead, or a source holding more than
        // the lead would stall the machine with the device run dry.
        const Ticks written = Ticks(mixer->frames_written()) * ticks_per_output_sample;
        const Ticks lead = Ticks(mixer->sink().lead_ms()) * ticks_per_millisecond;
        allowed = mixer->heard_time() + lead + std::max<Ticks>(0, now - written);
    } else {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
        allowed = Ticks((static_cast<__int128>(ns) * ticks_per_second) / 1'000'000'000);
    }
    return std::max(now, allowed);
}

} // namespace pc98
