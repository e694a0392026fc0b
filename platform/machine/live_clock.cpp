#include "platform/machine/live_clock.h"

#include <algorithm>

#include "platform/machine/sound_output.h"

namespace pc98 {

Ticks LiveClock::target(Ticks now, const SoundOutput* output) const
{
    if (auto limit = output ? output->live_limit(now) : std::nullopt)
        return std::max(now, *limit);
    auto elapsed = std::chrono::steady_clock::now() - start_;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return std::max(now, Ticks((static_cast<__int128>(ns) * ticks_per_second) / 1'000'000'000));
}

} // namespace pc98
