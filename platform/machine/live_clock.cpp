#include "platform/machine/live_clock.h"

#include <algorithm>

#include "platform/host/audio/mixer.h"

namespace pc98 {

Ticks LiveClock::target(Ticks now, const Mixer* mixer) const
{
    Ticks allowed;
    if (mixer && mixer->sink().live()) {
        allowed = mixer->heard_time() + lead;
    } else {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
        allowed = Ticks((static_cast<__int128>(ns) * ticks_per_second) / 1'000'000'000);
    }
    return std::max(now, allowed);
}

} // namespace pc98
