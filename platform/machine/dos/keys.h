// Where the program's keys come from: the key script when one is set (its times are virtual:
// reading a key lets the machine's time run to the key's time), else the host's standard input.
// When either runs out, the key read is ESC.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/terminal_input.h"
#include "platform/machine/dos/key_script.h"
#include "platform/machine/notes.h"

namespace pc98::dos {

class KeyInput {
public:
    static constexpr uint8_t esc = 0x1B;

    // `script_path` empty: keys from the terminal.
    KeyInput(const std::string& script_path, Notes& notes);

    bool waiting(uint64_t now_ns);
    // Waits for a key. `run_until` lets the machine's time run to a scripted key's time;
    // `idle` is called while the terminal has nothing.
    uint8_t read(const std::function<void(uint64_t)>& run_until, const std::function<void()>& idle);

    // Leaves the terminal in its own mode (before a child program runs).
    void release_terminal();

private:
    std::optional<KeyScript> script_;
    std::unique_ptr<host::TerminalInput> terminal_;  // made on first use
    host::TerminalInput& terminal();
};

} // namespace pc98::dos
