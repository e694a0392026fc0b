#include "platform/machine/vertical_retrace/vertical_retrace.h"

namespace pc98 {

VerticalRetrace::VerticalRetrace(Scheduler& scheduler, Period frame, Ticks first_retrace) {
    TimerId timer = scheduler.add_timer([this](Ticks, uint32_t) { retrace(); });
    scheduler.schedule_periodic(timer, first_retrace, frame);
}

void VerticalRetrace::write(int, uint8_t) {
    set_line(false);
    armed_ = true;
}

void VerticalRetrace::retrace() {
    ++frames_;
    if (!armed_) return;
    armed_ = false;
    set_line(true);
}

void VerticalRetrace::set_line(bool level) {
    if (level == line_) return;
    line_ = level;
    if (on_interrupt) on_interrupt(level);
}

} // namespace pc98
