/*
 * Answers for the count and the OUT level by arithmetic on the clock edges since the last load, so
 * nothing has to run between accesses. Each query turns the time into a clock edge and calls
 * catch_up before it uses the count, because a scheduled reload may have fallen due. Written bytes
 * end in load, which starts a count, schedules a reload or parks the counter. Time must not run
 * backwards between calls, as catch_up discards the count it replaces.
 */
#include "platform/machine/pit/counter.h"

namespace pc98 {

void Counter::control(uint8_t access, uint8_t mode, bool bcd, Ticks now) {
    // Taken before the mode changes, since value() still has to work with the old mode and count.
    // Reads return this value until a new count loads.
    held_value_ = value(now);
    access_ = access;
    mode_ = mode >= 6 ? uint8_t(mode - 4) : mode;  // modes 6 and 7 are 2 and 3
    bcd_ = bcd;
    write_high_next_ = read_high_next_ = false;
    count_latched_ = status_latched_ = false;
    running_ = false;
    reload_pending_ = false;
    out_when_stopped_ = mode_ != 0;
}

void Counter::write(uint8_t value, Ticks now) {
    switch (access_) {
    case 1: load(value, now); return;
    // The missing low byte counts as zero: 12h loads 1200h.
    case 2: load(uint32_t(value) << 8, now); return;
    default:
        if (!write_high_next_) {
            low_written_ = value;
            write_high_next_ = true;
            if (mode_ == 0) {  // the first byte stops the count and drives OUT low
                held_value_ = this->value(now);
                running_ = false;
                out_when_stopped_ = false;
            }
            return;
        }
        write_high_next_ = false;
        load(low_written_ | (uint32_t(value) << 8), now);
    }
}

void Counter::load(uint32_t count, Ticks now) {
    if (count == 0) count = 65536;
    // With a count of 1, mode 2 would have its low clock, n - 1, at clock 0 and OUT would never be
    // high.
    if ((mode_ == 2 || mode_ == 3) && count < 2) count = 2;
    const int64_t clock = clock_at(now);
    catch_up(clock);
    held_value_ = value_at(clock);
    if (mode_ == 1 || mode_ == 5) {  // waits for a gate trigger
        count_ = count;
        forget_phase();
        running_ = false;
        out_when_stopped_ = true;
        return;
    }
    // Before the load edge there is no running period to finish, so a new count then simply
    // replaces the waiting one below.
    if ((mode_ == 2 || mode_ == 3) && running_ && clock >= load_clock_) {
        // Mode 2 reloads at the end of each count, mode 3 at the end of each half of the wave.
        const int64_t n = count_, p = (clock - load_clock_) % n, high = (n + 1) / 2;
        reload_pending_ = true;
        reload_into_low_half_ = mode_ == 3 && p < high;
        // In mode 3 with n = 5 the high half is 3 clocks: a write at p = 1 reloads 2 clocks later
        // at the fall, one at p = 3 reloads 2 clocks later at the rise. A further write before
        // then replaces the pending count.
        reload_clock_ = clock - p + (reload_into_low_half_ ? high : n);
        reload_count_ = count;
        return;
    }
    running_ = true;
    reload_pending_ = false;
    load_clock_ = clock + 1;
    count_ = count;
    forget_phase();
}

void Counter::catch_up(int64_t clock) {
    if (reload_pending_ && clock >= reload_clock_) {
        // The count is set first because the next step measures the new high half. A count of 5
        // taken at a fall at clock 100 gets load clock 97, so clock 100 is phase 3, the start of
        // its low half.
        count_ = reload_count_;
        // Taken at the fall, the new count starts with its low half.
        load_clock_ = reload_clock_ - (reload_into_low_half_ ? (int64_t(count_) + 1) / 2 : 0);
        forget_phase();
        reload_pending_ = false;
    }
}

bool Counter::out(Ticks now) {
    const int64_t clock = clock_at(now);
    catch_up(clock);
    if (!counting()) return out_when_stopped_;
    // The count is written but its load edge is still ahead.
    if (clock < load_clock_) return mode_ != 0;
    const int64_t e = clock - load_clock_;
    const int64_t n = count_;
    switch (mode_) {
    case 0: return e >= n;
    case 2: return phase(e) != n - 1;
    case 3: return phase(e) < (n + 1) / 2;
    default: return e != n;  // mode 4
    }
}

uint16_t Counter::value(Ticks now) {
    const int64_t clock = clock_at(now);
    catch_up(clock);
    return value_at(clock);
}

uint16_t Counter::value_at(int64_t clock) {
    if (!counting() || clock < load_clock_) return held_value_;
    const int64_t e = clock - load_clock_;
    const int64_t n = count_;
    switch (mode_) {
    case 2: return uint16_t(n - phase(e));
    case 3: {
        // Counts down by two through each half; an odd count starts each half one lower.
        const int64_t p = phase(e), high = (n + 1) / 2;
        // For n = 5 the values are 4, 2, 0 in the high half and 4, 2 in the low half.
        return uint16_t((n & ~int64_t(1)) - 2 * (p < high ? p : p - high));
    }
    default: return uint16_t(n - e);  // modes 0 and 4 wrap on past zero
    }
}

// Offsets are measured from the load edge, not from the present clock; -1 means no further change.
// A negative e means the load is still to come.
int64_t Counter::next_edge_offset(int64_t e) {
    const int64_t n = count_;
    switch (mode_) {
    case 0: return e < n ? n : -1;
    case 4: return e < n ? n : e < n + 1 ? n + 1 : -1;
    case 2:
    case 3: {
        const int64_t fall = mode_ == 2 ? n - 1 : (n + 1) / 2;
        if (e < 0) return fall;
        const int64_t p = phase(e), base = e - p;
        // In mode 3 with n = 5, e = 7 gives p = 2 and base = 5, so the next edge is the fall at 8;
        // from e = 9 it is the rise at 10.
        return p < fall ? base + fall : base + n;
    }
    default: return -1;
    }
}

Ticks Counter::next_edge(Ticks now) {
    const int64_t clock = clock_at(now);
    catch_up(clock);
    if (!counting()) return -1;
    // A pending reload lands on an edge of the current count, so the next edge of the current
    // count never lies beyond it.
    const int64_t offset = next_edge_offset(clock - load_clock_);
    return offset < 0 ? -1 : (load_clock_ + offset) * ticks_per_clock_;
}

Counter::Output Counter::output(Ticks now) {
    const int64_t clock = clock_at(now);
    catch_up(clock);
    if (!counting()) return {out_when_stopped_, -1};
    const int64_t e = clock - load_clock_;
    const int64_t n = count_;
    bool level;
    int64_t offset;
    // These cases restate out() and next_edge_offset() so that the phase is found once for both
    // answers; a change to either must be made here too.
    switch (mode_) {
    case 0:
        level = e >= n;
        offset = e < n ? n : -1;
        break;
    case 2:
    case 3: {
        const int64_t fall = mode_ == 2 ? n - 1 : (n + 1) / 2;
        if (e < 0) {
            level = true;
            offset = fall;
            break;
        }
        const int64_t p = phase(e), base = e - p;
        level = mode_ == 2 ? p != n - 1 : p < (n + 1) / 2;
        offset = p < fall ? base + fall : base + n;
        break;
    }
    default:  // mode 4
        level = e != n;
        offset = e < n ? n : e < n + 1 ? n + 1 : -1;
    }
    return {level, offset < 0 ? -1 : (load_clock_ + offset) * ticks_per_clock_};
}

void Counter::latch_count(Ticks now) {
    if (count_latched_) return;  // a second latch before the read is ignored
    latched_value_ = value(now);
    count_latched_ = true;
    latched_high_next_ = false;
}

void Counter::latch_status(Ticks now) {
    if (status_latched_) return;
    const int64_t clock = clock_at(now);
    catch_up(clock);
    // Set while the last written count is not yet the one being counted.
    const bool null_count = !running_ || clock < load_clock_ || reload_pending_;
    latched_status_ = uint8_t((out(now) << 7) | (null_count << 6) | (access_ << 4) |
                              (mode_ << 1) | bcd_);
    status_latched_ = true;
}

uint8_t Counter::read(Ticks now) {
    // A latched status is read ahead of a latched count, which stays for the following reads.
    if (status_latched_) {
        status_latched_ = false;
        return latched_status_;
    }
    uint16_t v;
    bool high;
    if (count_latched_) {
        v = latched_value_;
        high = access_ == 2 || (access_ == 3 && latched_high_next_);
        latched_high_next_ = !latched_high_next_;
        // A two-byte latch is held until its high byte is read, so both halves belong to the same
        // moment. It has its own byte toggle and leaves that of unlatched reads alone.
        if (access_ != 3 || high) count_latched_ = false;
    } else {
        v = value(now);
        high = access_ == 2 || (access_ == 3 && read_high_next_);
        if (access_ == 3) read_high_next_ = !read_high_next_;
    }
    return high ? uint8_t(v >> 8) : uint8_t(v);
}

} // namespace pc98
