// The key script: one event per line, "SECONDS KEY". SECONDS is a decimal number of seconds of
// machine time (up to nine decimals, not before the previous line's); KEY is one character that
// a single key types (see scan_codes.h), or `space`, `return` or `esc`. Blank lines and lines
// starting with '#' are skipped; a CR before the line end is ignored.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard/keyboard.h"

namespace pc98 {

struct KeyScriptEvent {
    Ticks time = 0;
    KeyStroke stroke;
};

struct KeyScript {
    std::vector<KeyScriptEvent> events;
    std::string error;  // "key script line N: ..." for the first bad line; empty when all parsed
    bool ok() const { return error.empty(); }
};

KeyScript parse_key_script(std::string_view text);

// The stroke a script's KEY names, if any.
std::optional<KeyStroke> key_script_stroke(std::string_view key);

} // namespace pc98
