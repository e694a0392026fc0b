// The 8253 interval timer: counters 0-2 at port indexes 0-2 (71h, 73h, 75h; aliases 3FD9h,
// 3FDBh, 3FDDh) and the control word at index 3 (77h / 3FDFh). Every counter's OUT changes are
// reported at their exact times through on_out; nothing is ticked clock by clock: the next edge
// of each counter is one scheduler event.
//
// Control words: bits 7-6 counter (3 = the read-back command of the later chip version,
// accepted too), bits 5-4 access (0 = counter latch), bits 3-1 mode, bit 0 BCD.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/machine/pit/counter.h"
#include "platform/machine/scheduler/scheduler.h"

namespace pc98 {

class IntervalTimer {
public:
    static constexpr uint32_t clock_2_5mhz = 2'457'600;
    static constexpr uint32_t clock_2mhz = 1'996'800;

    IntervalTimer(Scheduler& scheduler, uint32_t clock_hz);

    // The firmware's programming: counter 0 the 100 Hz system tick (mode 3, 24576 or 19968),
    // counter 1 the 2 kHz beep tone (mode 3, 1229 or 998; the system port mutes it), counter 2
    // the serial clock of 9600 baud x 16 (mode 3, 16 or 13).
    void reset_as_bios_leaves();

    // OUT of this counter drives nothing: its edges cost no events (the serial clock's 153.6 kHz
    // would flood the scheduler); its count is still computed from time when read.
    void leave_unwired(int counter);

    uint8_t read(int port_index);
    void write(int port_index, uint8_t value);

    bool out(int counter) { return counters_[counter].out(scheduler_.now()); }
    uint32_t clock_hz() const { return clock_hz_; }

    // OUT of counter n changed to `level` at tick `when` (now, or an edge the scheduler reached).
    // A receiver must not reprogram the timer from here: the next edge is already worked out.
    std::array<std::function<void(bool level, Ticks when)>, 3> on_out;

private:
    void read_back(uint8_t value);
    void update(int counter);  // reports a change at the current time and schedules the next edge

    Scheduler& scheduler_;
    const uint32_t clock_hz_;
    std::array<Counter, 3> counters_;
    std::array<TimerId, 3> timers_{};
    std::array<bool, 3> reported_{};
    std::array<bool, 3> wired_{true, true, true};
};

} // namespace pc98
