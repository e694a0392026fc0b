// Where the keys a program reads come from. With a key script the strokes are struck at their
// machine times by the scheduler; otherwise the host's standard input types them as its bytes
// arrive: a terminal's bytes through the terminal decoder (lone ESC, cursor sequences), other
// input (a pipe, a file) one byte one key. Either way the keyboard gets the strokes, and when
// the keys run out a read gets a fresh ESC stroke, so that a program waiting for ESC ends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/terminal_input.h"
#include "platform/machine/keyboard/keyboard.h"
#include "platform/machine/keyboard/scripted_keys.h"
#include "platform/machine/keyboard/terminal_key_decoder.h"
#include "platform/machine/scheduler/scheduler.h"

namespace pc98::dos {

class KeyInput {
public:
    static constexpr uint8_t ctrl_c = 0x03;

    using Script = std::optional<std::vector<KeyScriptEvent>>;

    // The key script at `path`; none when `path` is empty (keys from standard input). Throws
    // std::runtime_error with one line of explanation when it cannot be read or has a bad line.
    static Script load_script(const std::string& path);

    KeyInput(Script script, Scheduler& scheduler, Keyboard& keyboard);

    bool scripted() const { return scripted_ != nullptr; }
    // No stroke will come by itself any more: the script is played out, or the input ended.
    bool exhausted() const;
    // With a key script that is not played out, when its next stroke comes: nothing else
    // brings a character.
    std::optional<Ticks> next_scripted_stroke() const;
    // Strikes ESC now (a read after the keys ran out).
    void strike_esc();

    // Host input: takes the bytes that arrive within `timeout_ms` (0: those already there).
    // `catch_up` brings the machine's clock to the host's present and is called before each
    // byte is handed on, so that a stroke lands at its arrival. Ctrl-C bytes are not typed:
    // the value counts them, for the caller to raise the break interrupt.
    int take_host_bytes(int timeout_ms, const std::function<void()>& catch_up);

    // Leaves the terminal in its own mode (before a child program runs, at the end).
    void release_terminal();

private:
    host::TerminalInput& host();
    void type(const KeyStroke& stroke, int& breaks);

    Scheduler& scheduler_;
    Keyboard& keyboard_;
    std::unique_ptr<ScriptedKeys> scripted_;
    std::unique_ptr<host::TerminalInput> host_;  // made on first use
    TerminalKeyDecoder decoder_;
    bool end_struck_ = false;  // the ESC stroke at the end of the host input
};

} // namespace pc98::dos
