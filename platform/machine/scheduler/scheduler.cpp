#include "platform/machine/scheduler/scheduler.h"

#include <cassert>
#include <limits>
#include <stdexcept>
#include <utility>

namespace pc98 {

TimerId Scheduler::add_timer(Handler handler) {
    assert(timers_.size() < std::numeric_limits<TimerId>::max());
    timers_.push_back(Timer{std::move(handler)});
    return TimerId(timers_.size() - 1);
}

void Scheduler::arm(int index, Key key) {
    Timer& timer = timers_[index];
    if (timer.key != disarmed) unlink(timer);
    int previous = none, next = first_;
    while (next != none && timers_[next].key < key) {
        previous = next;
        next = timers_[next].next;
    }
    timer.key = key;
    timer.previous = previous;
    timer.next = next;
    (previous == none ? first_ : timers_[previous].next) = index;
    if (next != none) timers_[next].previous = index;
}

void Scheduler::disarm(int index) {
    Timer& timer = timers_[index];
    if (timer.key == disarmed) return;
    unlink(timer);
}

void Scheduler::unlink(Timer& timer) {
    (timer.previous == none ? first_ : timers_[timer.previous].next) = timer.next;
    if (timer.next != none) timers_[timer.next].previous = timer.previous;
    timer.key = disarmed;
    timer.previous = timer.next = none;
}

void Scheduler::schedule(TimerId id, Ticks due, uint32_t tag) {
    Timer& timer = timers_.at(id);
    timer.tag = tag;
    timer.period = Period{0, 0};
    timer.remainder = 0;
    arm(id, key_of(due < now_ ? now_ : due, next_sequence_++));
}

void Scheduler::schedule_periodic(TimerId id, Ticks first_due, Period period, uint32_t tag) {
    assert(period.denominator > 0 && period.numerator >= period.denominator);
    schedule(id, first_due, tag);
    timers_[id].period = period;
}

void Scheduler::cancel(TimerId id) {
    if (id >= timers_.size()) throw std::out_of_range("Scheduler::cancel: no such timer");
    disarm(id);
}

bool Scheduler::armed(TimerId id) const { return timers_.at(id).key != disarmed; }

Ticks Scheduler::due(TimerId id) const { return due_of(timers_.at(id).key); }

void Scheduler::fire(int index) {
    Timer& timer = timers_[index];
    const Ticks due = due_of(timer.key);
    const uint32_t tag = timer.tag;
    now_ = due;
    if (timer.period.denominator == 0) {
        unlink(timer);  // the first in the order
    } else {
        // Next due = this due + period, the fraction of a tick carried over exactly.
        const Period p = timer.period;
        const Ticks whole = p.numerator / p.denominator;
        timer.remainder += p.numerator % p.denominator;
        const Ticks next_due = due + whole + timer.remainder / p.denominator;
        timer.remainder %= p.denominator;
        arm(index, key_of(next_due, next_sequence_++));
    }
    // The handler may re-arm or cancel any timer, this one included; timers_ may not grow
    // meanwhile (timers are registered when the machine is built), so the reference stays valid.
    timer.handler(due, tag);
}

void Scheduler::run_until(Ticks limit) {
    for (int i = earliest(limit); i >= 0; i = earliest(limit)) fire(i);
    if (limit > now_) now_ = limit;
}

bool Scheduler::run_next() {
    int i = earliest(std::numeric_limits<Ticks>::max());
    if (i < 0) return false;
    fire(i);
    return true;
}

} // namespace pc98
