#include "platform/machine/speaker/speaker.h"

namespace pc98 {

void Speaker::set_gate(Ticks time, bool on) {
    float before = level();
    gate_on_ = on;
    report(time, before);
}

void Speaker::set_counter_output(Ticks time, bool high) {
    float before = level();
    counter_high_ = high;
    report(time, before);
}

void Speaker::report(Ticks time, float before) {
    if (level() != before && level_changed)
        level_changed(time, level());
}

} // namespace pc98
