// One counter of the 8253 interval timer, computed from the time instead of ticked: its state
// is a count loaded at a known clock edge, and its value and OUT level at any time follow from
// the number of clock edges since. Clock edge k falls at tick k x ticks_per_clock.
//
// Behaviour (gate tied high, as on the PC-98's three counters):
// - A count written at time t loads on the first clock edge after t; counting starts there.
// - Mode 0: the control word and each written count drive OUT low at once; OUT goes high at the
//   n-th clock after the load (n + 1 clocks after the write) and stays high until the next
//   write. A two-byte count stops the counter at its first byte.
// - Mode 2: OUT high; it goes low for the last clock of each count of n and rises as n reloads:
//   one rising edge every n clocks.
// - Mode 3: OUT high for (n + 1) / 2 clocks, low for n / 2, rising every n clocks.
// - Mode 4: OUT high; low for one clock n clocks after the load.
// - Modes 1 and 5 wait for a gate edge that never comes: OUT stays high, nothing counts.
// - In modes 2 and 3 a count written while counting takes effect at the next reload, as the
//   chip's data sheet has it: in mode 2 at the end of the count (the next rising edge), in
//   mode 3 at the end of the current half of the wave (the next edge either way; taken at a
//   fall, the new count starts with its low half). In modes 0 and 4 it restarts the count.
// - A count of 0 is 65536; a count of 1 in modes 2 and 3 (not allowed on the chip) acts as 2.
// - BCD counting (control bit 0) is recorded and reported but counting stays binary.
#pragma once
#include <cstdint>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

class Counter {
public:
    explicit Counter(Ticks ticks_per_clock) : ticks_per_clock_(ticks_per_clock) {}

    // Control word bits 5-0 for this counter: access 1 LSB, 2 MSB, 3 LSB then MSB; mode; BCD.
    void control(uint8_t access, uint8_t mode, bool bcd, Ticks now);
    void write(uint8_t value, Ticks now);
    uint8_t read(Ticks now);
    void latch_count(Ticks now);   // counter latch command (access 00) or read-back
    void latch_status(Ticks now);  // read-back: OUT, null count, access, mode, BCD

    bool out(Ticks now);
    uint16_t value(Ticks now);
    // The time of the first OUT change after `now`, or -1 when OUT will not change by itself.
    Ticks next_edge(Ticks now);

    // out() and next_edge() in one look at the clock.
    struct Output {
        bool level;
        Ticks next_edge;
    };
    Output output(Ticks now);

private:
    // The last edge at or before t. The two clocks of the machine get divisions by a constant,
    // which the compiler turns into multiplications.
    // Time never runs below 0, so the division is an unsigned one, the cheaper kind.
    int64_t clock_at(Ticks t) const {
        const uint64_t ticks = uint64_t(t);
        if (ticks_per_clock_ == ticks_per_second / 2'457'600) return int64_t(ticks / (ticks_per_second / 2'457'600));
        if (ticks_per_clock_ == ticks_per_second / 1'996'800) return int64_t(ticks / (ticks_per_second / 1'996'800));
        return int64_t(ticks / uint64_t(ticks_per_clock_));
    }
    // Clocks into the current count of a periodic mode (0 .. n - 1) for `elapsed` >= 0. Looks
    // follow the clock forward by less than a count (edge after edge), so the last answer
    // usually gives the next one without a division.
    int64_t phase(int64_t elapsed) {
        const int64_t n = count_;
        int64_t p;
        if (elapsed >= phase_elapsed_ && elapsed - phase_elapsed_ < n) {
            p = phase_ + (elapsed - phase_elapsed_);
            if (p >= n) p -= n;
        } else {
            p = elapsed % n;
        }
        phase_elapsed_ = elapsed;
        phase_ = p;
        return p;
    }
    void forget_phase() { phase_elapsed_ = INT64_MAX; }  // the count or its start changed
    uint16_t value_at(int64_t clock);  // value() at a clock edge already caught up with
    void load(uint32_t count, Ticks now);
    void catch_up(int64_t clock);  // applies a reload count whose time has come
    int64_t next_edge_offset(int64_t elapsed);
    bool counting() const { return running_ && (mode_ == 0 || mode_ >= 2) && mode_ != 5; }

    const Ticks ticks_per_clock_;
    uint8_t access_ = 3;
    uint8_t mode_ = 0;
    bool bcd_ = false;
    bool write_high_next_ = false;
    bool read_high_next_ = false;
    uint8_t low_written_ = 0;

    bool running_ = false;
    bool out_when_stopped_ = false;
    uint16_t held_value_ = 0;   // the value while not counting
    int64_t load_clock_ = 0;    // clock edge of the load
    uint32_t count_ = 0;        // 1..65536
    bool reload_pending_ = false;
    bool reload_into_low_half_ = false;
    int64_t reload_clock_ = 0;
    uint32_t reload_count_ = 0;
    int64_t phase_elapsed_ = INT64_MAX;  // the last phase() asked and its answer
    int64_t phase_ = 0;

    bool count_latched_ = false;
    uint16_t latched_value_ = 0;
    bool latched_high_next_ = false;
    bool status_latched_ = false;
    uint8_t latched_status_ = 0;
};

} // namespace pc98
