// The beeper's speaker: it follows counter 1's output while the buzzer gate is on and rests
// at 0 while it is off. Programs play PCM through it by rewriting counter 1 in mode 0 once a
// sample period, so the level is a pulse train whose low time carries the sample; the level
// changes go out with their exact times for the sound mixer to band-limit.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

class Speaker {
public:
    std::function<void(Ticks time, float level)> level_changed;

    // The buzzer gate, from the system port (bit 3 of port C clear = on).
    void set_gate(Ticks time, bool on);
    // Counter 1's OUT, from the interval timer, at the exact time of each edge.
    void set_counter_output(Ticks time, bool high);

    float level() const { return gate_on_ && counter_high_ ? 1.0f : 0.0f; }

private:
    void report(Ticks time, float before);

    bool gate_on_ = false;
    bool counter_high_ = true;  // mode 0 ends high; OUT rests high after reset
};

} // namespace pc98
