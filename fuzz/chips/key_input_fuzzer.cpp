// The keyboard's two readers of outside input: the key script and the terminal's bytes.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard/key_script.h"
#include "platform/machine/keyboard/terminal_key_decoder.h"

using namespace pc98;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyScript script = parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
    assert(script.ok() || (script.events.empty() && script.error.rfind("key script line ", 0) == 0));
    for (size_t i = 1; i < script.events.size(); ++i)
        assert(script.events[i - 1].time <= script.events[i].time);

    // Bytes arrive 1 ms apart, except that a byte below 08h stands for a pause of that many
    // times the ESC wait, so both sides of the wait are reached.
    TerminalKeyDecoder decoder;
    std::vector<TimedKeyStroke> out;
    Ticks t = 0;
    for (size_t i = 0; i < size; ++i) {
        t += data[i] < 8 ? data[i] * TerminalKeyDecoder::escape_wait : ticks_per_millisecond;
        decoder.feed(data[i], t, out);
    }
    decoder.idle(t + TerminalKeyDecoder::escape_wait, out);
    assert(!decoder.deadline());
    Ticks previous = 0;
    for (const TimedKeyStroke& s : out) {
        assert(s.time >= previous);
        previous = s.time;
        // Only the ESC key itself presses ESC, and it always delivers 1Bh.
        if (s.stroke.key == 0) assert(s.stroke.character == 0x1B);
    }
    return 0;
}
