#include "platform/machine/scheduler/scheduler.h"

#include <cassert>
#include <limits>
#include <utility>

namespace pc98 {

TimerId Scheduler::add_timer(Handler handler) {
    assert(timers_.size() < std::numeric_limits<TimerId>::max());
    timers_.push_back(Timer{std::move(handler)});
    return TimerId(timers_.size() - 1);
}

void Scheduler::schedule(TimerId id, Ticks due, uint32_t tag) {
    Timer& timer = timers_.at(id);
    timer.armed = true;
    timer.due = due < now_ ? now_ : due;
    timer.sequence = next_sequence_++;
    timer.tag = tag;
    timer.period = Period{0, 0};
    timer.remainder = 0;
}

void Scheduler::schedule_periodic(TimerId id, Ticks first_due, Period period, uint32_t tag) {
    assert(period.denominator > 0 && period.numerator >= period.denominator);
    schedule(id, first_due, tag);
    timers_[id].period = period;
}

void Scheduler::cancel(TimerId id) { timers_.at(id).armed = false; }

bool Scheduler::armed(TimerId id) const { return timers_.at(id).armed; }

Ticks Scheduler::due(TimerId id) const { return timers_.at(id).due; }

int Scheduler::earliest(Ticks limit) const {
    int best = -1;
    for (size_t i = 0; i < timers_.size(); ++i) {
        const Timer& t = timers_[i];
        if (!t.armed || t.due > limit) continue;
        if (best < 0 || t.due < timers_[best].due ||
            (t.due == timers_[best].due && t.sequence < timers_[best].sequence))
            best = int(i);
    }
    return best;
}

Ticks Scheduler::next_due(Ticks limit) const {
    int i = earliest(limit);
    return i < 0 ? limit : timers_[i].due;
}

void Scheduler::fire(Timer& timer) {
    const Ticks due = timer.due;
    const uint32_t tag = timer.tag;
    now_ = due;
    if (timer.period.denominator == 0) {
        timer.armed = false;
    } else {
        // Next due = this due + period, the fraction of a tick carried over exactly.
        const Period p = timer.period;
        const Ticks whole = p.numerator / p.denominator;
        timer.remainder += p.numerator % p.denominator;
        timer.due = due + whole + timer.remainder / p.denominator;
        timer.remainder %= p.denominator;
        timer.sequence = next_sequence_++;
    }
    // The handler may re-arm or cancel any timer, this one included; timers_ may not grow
    // meanwhile (timers are registered when the machine is built), so the reference stays valid.
    timer.handler(due, tag);
}

void Scheduler::run_until(Ticks limit) {
    for (int i = earliest(limit); i >= 0; i = earliest(limit)) fire(timers_[i]);
    if (limit > now_) now_ = limit;
}

bool Scheduler::run_next() {
    int i = earliest(std::numeric_limits<Ticks>::max());
    if (i < 0) return false;
    fire(timers_[i]);
    return true;
}

} // namespace pc98
