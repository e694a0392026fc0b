// Turns the bytes a terminal sends into key strokes. A terminal sends a lone 1Bh for the ESC
// key and sequences that start with 1Bh for other keys (ESC [ params final, ESC O x), so:
// - 1Bh followed by no byte within escape_wait is the ESC key: its stroke sets ESC's down bit;
// - the cursor-key sequences (ESC [ A..D, also with parameters, and ESC O A..D) become the
//   PC-98 cursor keys, delivering their codes 0Bh up, 0Ah down, 0Ch right, 08h left;
// - every other sequence (function keys, editing keys) is consumed whole and delivers nothing;
// - 1Bh followed by any other byte (ALT + key) delivers that byte's character alone, with no
//   key down: in no case does a sequence set ESC's down bit.
// Other bytes are single keys: DEL (7Fh, the backspace key of terminals) is the backspace key,
// 08h; bytes no key types arrive as characters with no key down.
// Pure: bytes with their arrival times in, strokes with their times out.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/keyboard/keyboard.h"

namespace pc98 {

struct TimedKeyStroke {
    Ticks time = 0;
    KeyStroke stroke;
};

class TerminalKeyDecoder {
public:
    static constexpr Ticks escape_wait = 50 * ticks_per_millisecond;
    static constexpr size_t max_sequence = 16;  // longer sequences are dropped whole

    void feed(uint8_t byte, Ticks arrival, std::vector<TimedKeyStroke>& out);
    // No byte arrived until `now`: a lone ESC whose wait has ended becomes the ESC key.
    void idle(Ticks now, std::vector<TimedKeyStroke>& out);
    // When idle() has something to decide, if anything is waiting.
    std::optional<Ticks> deadline() const;

private:
    enum class State { ground, escape, csi, ss3, overlong };

    void ground(uint8_t byte, Ticks arrival, std::vector<TimedKeyStroke>& out);
    void finish_sequence(uint8_t final_byte, Ticks arrival, std::vector<TimedKeyStroke>& out);

    State state_ = State::ground;
    Ticks escape_time_ = 0;
    size_t sequence_length_ = 0;
};

} // namespace pc98
