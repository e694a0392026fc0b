// Strikes the keys of a key script at their times. One second after the last scripted stroke
// (at once for an empty script) it strikes ESC, so that a program waiting for ESC always ends.
#pragma once
#include <vector>

#include "platform/machine/keyboard/key_script.h"
#include "platform/machine/keyboard/keyboard.h"

namespace pc98 {

class ScriptedKeys {
public:
    static constexpr Ticks end_of_script_delay = ticks_per_second;

    ScriptedKeys(Scheduler& scheduler, Keyboard& keyboard, std::vector<KeyScriptEvent> events);

    bool finished() const { return next_ == events_.size(); }
    // When the next stroke is struck; only meaningful while not finished.
    Ticks next_strike_time() const { return scheduler_.due(timer_); }

private:
    void strike_due(Ticks now);

    Scheduler& scheduler_;
    Keyboard& keyboard_;
    TimerId timer_;
    std::vector<KeyScriptEvent> events_;
    size_t next_ = 0;
};

} // namespace pc98
