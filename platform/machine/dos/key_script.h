// A key script: one event per line, "SECONDS KEY", KEY being one character or one of the names
// space, return, esc. Events come in file order; an event is due at its time or, when written
// earlier than the one before it, together with that one. Blank lines are skipped.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace pc98::dos {

struct KeyEvent {
    uint64_t time_ns;
    uint8_t key;
};

class KeyScript {
public:
    // Malformed lines are skipped, each described in `errors` ("line N: ...").
    static KeyScript parse(std::string_view text, std::vector<std::string>& errors);

    bool exhausted() const { return events_.empty(); }
    const KeyEvent& next() const { return events_.front(); }
    KeyEvent take();

private:
    std::deque<KeyEvent> events_;
};

} // namespace pc98::dos
