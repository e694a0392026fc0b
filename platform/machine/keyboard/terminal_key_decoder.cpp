/*
 * A state machine that tells a lone ESC from the sequences that begin with the same byte. feed
 * takes a byte with its arrival time and appends finished strokes to the caller's vector. Since a
 * lone ESC is known only by the silence after it, the caller asks deadline for the end of the wait
 * and calls idle then.
 */
#include "platform/machine/keyboard/terminal_key_decoder.h"

#include "platform/machine/keyboard/scan_codes.h"

namespace pc98 {

namespace {
constexpr KeyStroke esc_key{0x1B, scan::esc};
}

std::optional<Ticks> TerminalKeyDecoder::deadline() const {
    if (state_ == State::escape) return escape_time_ + escape_wait;
    return std::nullopt;
}

void TerminalKeyDecoder::idle(Ticks now, std::vector<TimedKeyStroke>& out) {
    if (state_ == State::escape && now >= escape_time_ + escape_wait) {
        // Stamped with the end of the wait, not with `now`, so a late call changes nothing: an ESC
        // from 100 ms is struck at 150 ms.
        out.push_back({escape_time_ + escape_wait, esc_key});
        state_ = State::ground;
    }
}

void TerminalKeyDecoder::feed(uint8_t byte, Ticks arrival, std::vector<TimedKeyStroke>& out) {
    // A byte after the wait does not belong to the ESC before it.
    if (state_ == State::escape && arrival > escape_time_ + escape_wait) idle(arrival, out);
    switch (state_) {
    case State::ground:
        ground(byte, arrival, out);
        return;
    case State::escape:
        if (byte == '[') {
            state_ = State::csi;
            // ESC and [ are counted already: 14 parameter bytes make 16 and still pass, the 15th
            // makes the sequence overlong. The final byte is not counted.
            sequence_length_ = 2;
        } else if (byte == 'O') {
            state_ = State::ss3;
        } else if (byte == 0x1B) {  // ESC twice quickly: the first was the key
            out.push_back({arrival, esc_key});
            // The state stays `escape`: the second ESC starts its own wait and may still open a
            // sequence.
            escape_time_ = arrival;
        } else {
            state_ = State::ground;
            out.push_back({arrival, KeyStroke{byte, std::nullopt}});
        }
        return;
    case State::csi:
    case State::overlong:
        if (byte >= 0x40 && byte <= 0x7E) {
            if (state_ == State::csi)
                finish_sequence(byte, arrival, out);
            else
                state_ = State::ground;  // the end of a sequence too long to be a key's
        } else if (byte < 0x20 || byte > 0x7E) {
            // Not a sequence after all: drop it and take the byte afresh.
            state_ = State::ground;
            ground(byte, arrival, out);
        } else if (++sequence_length_ > max_sequence) {
            state_ = State::overlong;
        }
        return;
    case State::ss3:
        // The first byte after ESC O ends the sequence, whatever it is.
        finish_sequence(byte, arrival, out);
        return;
    }
}

void TerminalKeyDecoder::ground(uint8_t byte, Ticks arrival, std::vector<TimedKeyStroke>& out) {
    if (byte == 0x1B) {
        state_ = State::escape;
        escape_time_ = arrival;
        return;
    }
    // Changed before the lookup, so that both the character and the key number are those of
    // backspace.
    if (byte == 0x7F) byte = 0x08;
    out.push_back({arrival, KeyStroke{byte, scan::key_for_character(byte)}});
}

void TerminalKeyDecoder::finish_sequence(uint8_t final_byte, Ticks arrival,
                                         std::vector<TimedKeyStroke>& out) {
    state_ = State::ground;
    switch (final_byte) {
    case 'A': out.push_back({arrival, KeyStroke{0x0B, scan::up}}); return;
    case 'B': out.push_back({arrival, KeyStroke{0x0A, scan::down}}); return;
    case 'C': out.push_back({arrival, KeyStroke{0x0C, scan::right}}); return;
    case 'D': out.push_back({arrival, KeyStroke{0x08, scan::left}}); return;
    default: return;  // a key the programs do not read
    }
}

} // namespace pc98
