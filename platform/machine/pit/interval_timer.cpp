#include "platform/machine/pit/interval_timer.h"

#include <cassert>

namespace pc98 {

IntervalTimer::IntervalTimer(Scheduler& scheduler, uint32_t clock_hz)
    : scheduler_(scheduler),
      clock_hz_(clock_hz),
      counters_{Counter(ticks_per_second / clock_hz), Counter(ticks_per_second / clock_hz),
                Counter(ticks_per_second / clock_hz)} {
    assert(ticks_per_second % clock_hz == 0);
    for (int i = 0; i < 3; ++i) {
        reported_[i] = counters_[i].out(scheduler_.now());
        timers_[i] = scheduler_.add_timer([this, i](Ticks, uint32_t) { update(i); });
    }
}

void IntervalTimer::leave_unwired(int counter) {
    wired_[counter] = false;
    scheduler_.cancel(timers_[counter]);
}

void IntervalTimer::reset_as_bios_leaves() {
    const bool fast = clock_hz_ == clock_2_5mhz;
    const uint16_t counts[3] = {uint16_t(fast ? 24576 : 19968), uint16_t(fast ? 1229 : 998),
                                uint16_t(fast ? 16 : 13)};
    for (int i = 0; i < 3; ++i) {
        write(3, uint8_t((i << 6) | 0x36));  // LSB then MSB, mode 3
        write(i, uint8_t(counts[i]));
        write(i, uint8_t(counts[i] >> 8));
    }
}

uint8_t IntervalTimer::read(int port_index) {
    if (port_index == 3) return 0xFF;  // the control word cannot be read
    return counters_[port_index].read(scheduler_.now());
}

void IntervalTimer::write(int port_index, uint8_t value) {
    const Ticks now = scheduler_.now();
    if (port_index < 3) {
        counters_[port_index].write(value, now);
        update(port_index);
        return;
    }
    const int counter = value >> 6;
    if (counter == 3) {
        read_back(value);
        return;
    }
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        counters_[counter].latch_count(now);
        return;
    }
    counters_[counter].control(access, (value >> 1) & 7, value & 1, now);
    update(counter);
}

void IntervalTimer::read_back(uint8_t value) {
    // Bits 3-1 select counters 0-2; bit 5 = 0 latches the count, bit 4 = 0 the status.
    for (int i = 0; i < 3; ++i) {
        if (!((value >> (i + 1)) & 1)) continue;
        if (!(value & 0x10)) counters_[i].latch_status(scheduler_.now());
        if (!(value & 0x20)) counters_[i].latch_count(scheduler_.now());
    }
}

void IntervalTimer::update(int i) {
    const Ticks now = scheduler_.now();
    const Counter::Output output = counters_[i].output(now);
    if (output.level != reported_[i]) {
        reported_[i] = output.level;
        if (on_out[i]) on_out[i](output.level, now);
    }
    const Ticks next = wired_[i] ? output.next_edge : -1;
    if (next < 0)
        scheduler_.cancel(timers_[i]);
    else
        scheduler_.schedule(timers_[i], next);
}

} // namespace pc98
