// The machine's steps and waits: where interrupts are taken and where time passes.
#include <cinttypes>

#include "platform/machine/machine.h"

namespace pc98 {
namespace {

constexpr uint8_t break_vector = 0x23;
constexpr Ticks forever = std::numeric_limits<Ticks>::max();

// The first tick at or after `ns`, so that now_ns() reads `ns` there.
Ticks ticks_at_ns(uint64_t ns)
{
    auto scaled = static_cast<unsigned __int128>(ns) * ticks_per_second;
    return Ticks((scaled + 999'999'999) / 1'000'000'000);
}

} // namespace

uint8_t Machine::in8(uint16_t port)
{
    const uint8_t value = ports_.in8(port);
    take_interrupts();
    return value;
}

void Machine::out8(uint16_t port, uint8_t value)
{
    ports_.out8(port, value);
    take_interrupts();
}

Machine& Machine::dos_call()
{
    take_interrupts();
    return *this;
}

void Machine::deliver(uint8_t number)
{
    // IRET puts the flag back, also when the handler ends the program.
    struct Return {
        Machine& machine;
        bool flag;
        ~Return()
        {
            machine.interrupt_flag_ = flag;
            --machine.nesting_;
        }
    } on_return{*this, interrupt_flag_};
    ++nesting_;
    interrupt_flag_ = false;
    vectors_[number]();
}

void Machine::set_interrupt_flag(bool set)
{
    interrupt_flag_ = set;
    if (set)
        take_interrupts();
}

void Machine::take_interrupts()
{
    // Most steps find nothing to take: that test is all they cost, the taking stays out of line.
    if (!interrupt_flag_ || !pics_.interrupt_pending())
        return;
    [this]() __attribute__((noinline)) {
        do {
            if (nesting_ >= max_nesting) {
                notes_.once("interrupts nest deeper than " + std::to_string(max_nesting) +
                            " handlers; the next waits for one to return");
                return;
            }
            if (now() != storm_instant_) {
                storm_instant_ = now();
                taken_at_instant_ = 0;
            }
            if (++taken_at_instant_ > max_per_instant) {
                notes_.once("an interrupt request keeps coming back at one instant; it waits for time to pass");
                return;
            }
            deliver(pics_.acknowledge());
        } while (interrupt_flag_ && pics_.interrupt_pending());
    }();
}

// Each instant: the chips' events due then, then the interrupts they raised.
void Machine::run_to(Ticks limit)
{
    take_interrupts();
    do {
        scheduler_.run_until(scheduler_.next_due(limit));
        take_interrupts();
    } while (scheduler_.now() < limit);
}

void Machine::run_until(uint64_t time_ns)
{
    const Ticks limit = ticks_at_ns(time_ns);
    if (!live()) {
        run_to(limit);
        return;
    }
    while (now() < limit)
        take_host_keys(live_poll_ms, limit);
}

void Machine::catch_up_with_host(Ticks limit)
{
    run_to(std::min(limit, live_clock_.target(now(), sound_output_.get())));
}

void Machine::take_host_keys(int timeout_ms, Ticks limit)
{
    int breaks = keys_.take_host_bytes(timeout_ms, [this, limit] { catch_up_with_host(limit); });
    for (; breaks > 0; --breaks)
        deliver(break_vector);  // as DOS raises it when it sees Ctrl-C
    take_interrupts();
}

bool Machine::key_waiting()
{
    console_.flush();  // a prompt shows before the program polls for its answer
    if (live())
        take_host_keys(0);
    else
        run_to(now());  // what is due at this instant (a key struck now)
    if (keyboard_.character_waiting())
        return true;
    // A test that finds no key lets a little time pass, so that a program polling in a loop
    // sees its interrupts and its keys come.
    if (live())
        take_host_keys(int(key_test_time / ticks_per_millisecond));
    else
        run_to(now() + key_test_time);
    return keyboard_.character_waiting();
}

uint8_t Machine::read_key()
{
    console_.flush();
    if (live())
        take_host_keys(0);
    else
        run_to(now());
    while (!keyboard_.character_waiting()) {
        if (keys_.exhausted()) {
            keys_.strike_esc();
            break;
        }
        if (live()) {
            take_host_keys(live_poll_ms);
        } else if (const auto stroke = keys_.next_scripted_stroke()) {
            run_to(*stroke);  // the events on the way run as they would one by one
        } else {
            const Ticks next = scheduler_.next_due(forever);
            if (next == forever) {  // nothing will ever happen: no key can come
                keys_.strike_esc();
                break;
            }
            run_to(next);
        }
    }
    return *keyboard_.read_character();
}

} // namespace pc98
