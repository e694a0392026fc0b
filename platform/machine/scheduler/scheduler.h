// One virtual clock and the events due on it. A chip registers a timer once and gets a small
// id; it then arms that timer for a time (once, or periodically) and re-arms or cancels it as
// its state changes. Events carry no pointers: the handler registered for the id is called with
// the due time and the timer's small integer tag.
//
// Order: events run by due time; events due at the same time run in the order they were armed
// (a sequence number taken at each arming, so a periodic event re-armed by its own run counts as
// armed at that run). This makes every run of the machine identical.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/machine/scheduler/virtual_time.h"

namespace pc98 {

using TimerId = uint16_t;

class Scheduler {
public:
    using Handler = std::function<void(Ticks due, uint32_t tag)>;

    TimerId add_timer(Handler handler);

    // Arms the timer for `due` (clamped to now), replacing whatever it was armed for.
    void schedule(TimerId id, Ticks due, uint32_t tag = 0);
    // Arms the timer to run at first_due, then every period after it. Each due time is counted
    // from the previous due time, not from when the handler ran: first_due + k x period exactly,
    // rounded down to a tick.
    void schedule_periodic(TimerId id, Ticks first_due, Period period, uint32_t tag = 0);
    void cancel(TimerId id);

    bool armed(TimerId id) const;
    Ticks due(TimerId id) const;  // only meaningful while armed

    Ticks now() const { return now_; }
    uint64_t now_ns() const { return ticks_to_ns(now_); }

    // The due time of the next event, or `limit` when nothing is due before it.
    Ticks next_due(Ticks limit) const {
        const int i = earliest(limit);
        return i < 0 ? limit : due_of(timers_[i].key);
    }
    // Runs the events due at or before `limit` in order, the clock standing at each event's
    // due time while its handler runs; then sets the clock to `limit`.
    void run_until(Ticks limit);
    // Runs the next event, however far away; false when no timer is armed.
    bool run_next();

private:
    // The place of an armed timer in the order: due time, then arming sequence, in one
    // number; a disarmed timer is last.
    using Key = unsigned __int128;
    static constexpr Key disarmed = ~Key(0);
    static Key key_of(Ticks due, uint64_t sequence) { return Key(uint64_t(due)) << 64 | sequence; }
    static Ticks due_of(Key key) { return Ticks(uint64_t(key >> 64)); }
    static constexpr int none = -1;

    struct Timer {
        Handler handler;
        Key key = disarmed;
        int next = none, previous = none;  // neighbours in the order while armed
        uint32_t tag = 0;
        Period period;         // denominator 0: one-shot
        Ticks remainder = 0;   // fraction of a tick carried by a periodic timer, over denominator
    };

    // The index of the next timer if it is due at or before `limit`, or -1.
    int earliest(Ticks limit) const {
        return first_ != none && due_of(timers_[first_].key) <= limit ? first_ : none;
    }
    void arm(int index, Key key);     // puts the timer in its place in the order
    void disarm(int index);
    void unlink(Timer& timer);  // an armed timer
    void fire(int index);

    // A handful of timers (one per chip function), the armed ones linked in the order they
    // run. A chip re-arms its timer for a moment soon, so finding its place walks past few;
    // the next event is always the first.
    std::vector<Timer> timers_;
    int first_ = none;
    Ticks now_ = 0;
    uint64_t next_sequence_ = 0;
};

} // namespace pc98
