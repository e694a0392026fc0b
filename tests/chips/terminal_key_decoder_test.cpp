#include "platform/machine/keyboard/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/keyboard/scan_codes.h"

namespace pc98 {
namespace {

constexpr Ticks ms = ticks_per_millisecond;

struct Stroke {
    Ticks time;
    uint8_t character;
    int key;  // -1: none
    bool operator==(const Stroke&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Stroke& s) {
    return os << "{" << s.time / ms << "ms " << int(s.character) << " " << s.key << "}";
}

// Feeds bytes that arrive 1 ms apart from `start`, then waits until `idle_at`.
std::vector<Stroke> decode(const std::string& bytes, Ticks start = 0, Ticks idle_at = 1000 * ms) {
    TerminalKeyDecoder decoder;
    std::vector<TimedKeyStroke> out;
    Ticks t = start;
    for (char c : bytes) decoder.feed(uint8_t(c), t, out), t += ms;
    decoder.idle(idle_at, out);
    std::vector<Stroke> result;
    for (const auto& s : out)
        result.push_back({s.time, s.stroke.character, s.stroke.key ? int(*s.stroke.key) : -1});
    return result;
}

TEST(TerminalKeyDecoder, LoneEscIsTheEscKey) {
    EXPECT_EQ(decode("\x1b"), (std::vector<Stroke>{{50 * ms, 0x1B, scan::esc}}));
    // Not decided before the wait ends.
    TerminalKeyDecoder decoder;
    std::vector<TimedKeyStroke> out;
    decoder.feed(0x1B, 0, out);
    EXPECT_EQ(decoder.deadline(), 50 * ms);
    decoder.idle(49 * ms, out);
    EXPECT_TRUE(out.empty());
    // A byte after the wait: first the ESC key, then the byte as its own key.
    decoder.feed('a', 100 * ms, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].stroke.key, scan::esc);
    EXPECT_EQ(out[1].stroke.character, 'a');
    EXPECT_EQ(out[1].stroke.key, 0x1D);
}

TEST(TerminalKeyDecoder, SequencesNeverPressEsc) {
    struct Case {
        const char* bytes;
        std::vector<Stroke> strokes;
    };
    const Case cases[] = {
        {"\x1b[A", {{2 * ms, 0x0B, scan::up}}},
        {"\x1b[B", {{2 * ms, 0x0A, scan::down}}},
        {"\x1bOC", {{2 * ms, 0x0C, scan::right}}},
        {"\x1b[1;5D", {{5 * ms, 0x08, scan::left}}},
        {"\x1bOP", {}},       // F1
        {"\x1b[15~", {}},     // F5
        {"\x1b[3~x", {{4 * ms, 'x', 0x2A}}},
        {"\x1bx", {{1 * ms, 'x', -1}}},  // ALT + x: the character alone
        {"\x1b\x1b[A", {{1 * ms, 0x1B, scan::esc}, {3 * ms, 0x0B, scan::up}}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.strokes) << c.bytes + 1;
}

TEST(TerminalKeyDecoder, PlainBytesAreSingleKeys) {
    EXPECT_EQ(decode("7\r \x7f\x03"), (std::vector<Stroke>{{0, '7', 0x07},
                                                           {1 * ms, 0x0D, scan::return_key},
                                                           {2 * ms, ' ', scan::space},
                                                           {3 * ms, 0x08, scan::backspace},
                                                           {4 * ms, 0x03, -1}}));
}

TEST(TerminalKeyDecoder, OverlongSequenceIsDropped) {
    std::string bytes = "\x1b[" + std::string(40, '1') + "A";
    EXPECT_EQ(decode(bytes + "q"), (std::vector<Stroke>{{43 * ms, 'q', 0x10}}));
}

} // namespace
} // namespace pc98
