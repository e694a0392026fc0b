// How far a live machine may run: as far as the host's clock has gone since the machine
// started, or, while a sound device plays, at most the device's lead (AudioSink::lead_ms) past
// what the listener hears now, not counting the sound the mixer's sources still hold back (so a
// key reaches the speaker within the lead, that hold and the device's own latency). The machine only catches up where the
// program waits; between waits its time stands still.
#pragma once
#include <chrono>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

class SoundOutput;

class LiveClock {
public:
    LiveClock() : start_(std::chrono::steady_clock::now()) {}

    // The machine time the host allows now, never before `now`.
    Ticks target(Ticks now, const SoundOutput* output) const;

private:
    std::chrono::steady_clock::time_point start_;
};

} // namespace pc98
