// The vertical-retrace interrupt (IRQ 2, INT 0Ah). At the start of each retrace the interrupt
// line rises if it is armed; it stays up until a write of any byte to port 64h (port index 0)
// lowers it and arms it for the next retrace. No write, no further rising edge: one interrupt,
// then silence. After reset the line is low and disarmed: the firmware leaves the interrupt to a
// program that writes port 64h.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/machine/scheduler/scheduler.h"

namespace pc98 {

class VerticalRetrace {
public:
    // 31.47 kHz / 525 lines: 60000 / 1001 Hz, 59.94 Hz (640 x 480).
    static constexpr Period frame_640x480 = period_of_rate(60000, 1001);
    // 24.83 kHz / 440 lines, 56.42 Hz (640 x 400), to two decimals.
    static constexpr Period frame_640x400 = period_of_rate(5642, 100);

    // Retraces begin at first_retrace and then once every frame.
    VerticalRetrace(Scheduler& scheduler, Period frame = frame_640x480, Ticks first_retrace = 0);

    void write(int port_index, uint8_t value);

    bool line() const { return line_; }
    uint64_t frames() const { return frames_; }
    std::function<void(bool level)> on_interrupt;

private:
    void retrace();
    void set_line(bool level);

    bool armed_ = false;
    bool line_ = false;
    uint64_t frames_ = 0;
};

} // namespace pc98
