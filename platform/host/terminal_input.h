// Key bytes from the host's standard input. On a terminal, raw mode (no echo, no line editing,
// no signals from keys: Ctrl-C arrives as the byte 03h) is entered on first use and restored on
// every way out: restore(), destruction, exit, std::terminate and the fatal signals. Elsewhere (a pipe, a file) the bytes are read as
// they come, and the input ends at its end.
#pragma once
#include <cstdint>
#include <optional>

namespace pc98::host {

class TerminalInput {
public:
    explicit TerminalInput(int fd = 0);
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // Is a byte ready within `timeout_ms` (0: no wait)?
    bool byte_waiting(int timeout_ms);
    // The next byte, waiting for it; nullopt at the end of the input.
    std::optional<uint8_t> read_byte();
    bool ended() const { return ended_ && !lookahead_; }
    bool is_terminal() const { return is_terminal_; }

    // Back to the terminal's own mode (before a child program runs); raw again on next use.
    void restore();

private:
    void enter_raw_mode();

    [[maybe_unused]] int fd_;  // the browser's keys (web/host/) come from no descriptor
    bool is_terminal_;
    bool ended_ = false;
    std::optional<uint8_t> lookahead_;
};

} // namespace pc98::host
