/*
 * Plays timed strokes into the keyboard with a single timer, armed for the next event in the list,
 * after adding the closing ESC as an ordinary last event.
 */
#include "platform/machine/keyboard/scripted_keys.h"

#include "platform/machine/keyboard/scan_codes.h"

namespace pc98 {

ScriptedKeys::ScriptedKeys(Scheduler& scheduler, Keyboard& keyboard,
                           std::vector<KeyScriptEvent> events)
    : scheduler_(scheduler), keyboard_(keyboard), events_(std::move(events)) {
    const Ticks end = events_.empty() ? scheduler_.now()
                                      : events_.back().time + end_of_script_delay;
    // From here on the list has at least one event, so front() below is valid even for an empty
    // script.
    events_.push_back(KeyScriptEvent{end, KeyStroke{0x1B, scan::esc}});
    timer_ = scheduler_.add_timer([this](Ticks due, uint32_t) { strike_due(due); });
    scheduler_.schedule(timer_, events_.front().time);
}

void ScriptedKeys::strike_due(Ticks now) {
    // Events that share a time are struck in one call, in list order.
    while (next_ < events_.size() && events_[next_].time <= now)
        keyboard_.stroke(events_[next_++].stroke);
    if (!finished()) scheduler_.schedule(timer_, events_[next_].time);
}

} // namespace pc98
