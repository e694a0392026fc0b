// The keys in the browser: the page queues key bytes (0-9, A-Z, space, return, ESC) and the
// machine takes them where it waits. A wait sets the program's stack aside (Asyncify) until the
// live player has played its next quantum or a key comes, so that the sound output and the
// page's messages run; while the output rests (nothing sounds and no key comes), no quantum is
// played and a wait lasts until the next key. Bytes are typed one byte one key, as from a pipe;
// the input never ends by itself.
#include <emscripten.h>

#include "platform/host/terminal_input.h"

namespace {

// The next byte the page queued, or -1.
EM_JS(int, page_take_key, (), { return Module.pc98Host ? Module.pc98Host.takeKey() : -1; });
EM_JS(int, page_has_key, (), { return Module.pc98Host && Module.pc98Host.hasKey() ? 1 : 0; });
EM_ASYNC_JS(void, page_wait, (int ms), { await Module.pc98Host.wait(ms); });

} // namespace

namespace pc98::host {

TerminalInput::TerminalInput(int fd) : fd_(fd), is_terminal_(false) {}

TerminalInput::~TerminalInput() = default;

void TerminalInput::enter_raw_mode() {}

void TerminalInput::restore() {}

bool TerminalInput::byte_waiting(int timeout_ms)
{
    if (lookahead_ || page_has_key())
        return true;
    if (timeout_ms > 0)
        page_wait(timeout_ms);
    return page_has_key();
}

std::optional<uint8_t> TerminalInput::read_byte()
{
    if (lookahead_) {
        uint8_t byte = *lookahead_;
        lookahead_.reset();
        return byte;
    }
    while (!page_has_key())
        page_wait(2);
    return uint8_t(page_take_key());
}

} // namespace pc98::host
