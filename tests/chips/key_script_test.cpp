#include "platform/machine/keyboard/key_script.h"

#include <gtest/gtest.h>

namespace pc98 {
namespace {

TEST(KeyScript, ParsesTimesAndKeys) {
    KeyScript script = parse_key_script(
        "# a comment\n"
        "0.25 space\r\n"
        "\n"
        "  1.5\treturn  \n"
        "1.5 esc\n"
        "2 z\n"
        "10.000000001 7");  // no line break at the end
    ASSERT_TRUE(script.ok()) << script.error;
    struct Expected {
        Ticks time;
        uint8_t character;
        uint8_t key;
    };
    const Expected expected[] = {
        {17'611'776'000, ' ', 0x34},    // 70 447 104 000 / 4
        {105'670'656'000, 0x0D, 0x1C},  // x 1.5
        {105'670'656'000, 0x1B, 0x00},
        {140'894'208'000, 'z', 0x29},
        {704'471'040'070, '7', 0x07},   // 10 s + 70.447 ticks, rounded down
    };
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(script.events[i].time, expected[i].time) << i;
        EXPECT_EQ(script.events[i].stroke.character, expected[i].character) << i;
        EXPECT_EQ(script.events[i].stroke.key, expected[i].key) << i;
    }
}

// A script saved by an editor that writes a byte order mark and CR LF reads as the plain one.
TEST(KeyScript, AByteOrderMarkAndCrLfAreTakenAsEditorsWriteThem) {
    for (const char* text : {"\xEF\xBB\xBF" "0.5 a\r\n1 esc\r\n", "\xEF\xBB\xBF" "0.5 a\n1 esc", "0.5 a\r\n1 esc\r\n"}) {
        KeyScript script = parse_key_script(text);
        ASSERT_TRUE(script.ok()) << script.error;
        ASSERT_EQ(script.events.size(), 2u);
        EXPECT_EQ(script.events[0].time, 35'223'552'000);  // 70 447 104 000 / 2
        EXPECT_EQ(script.events[0].stroke.character, 'a');
        EXPECT_EQ(script.events[1].stroke.character, 0x1B);
    }
}

TEST(KeyScript, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 a\n2\n", "key script line 2: expected \"SECONDS KEY\""},
        {"x a", "key script line 1: bad time \"x\""},
        {"# c\n\n-1 a", "key script line 3: bad time \"-1\""},
        {"1. a", "key script line 1: bad time \"1.\""},
        {"1e3 a", "key script line 1: bad time \"1e3\""},
        {"0.0000000001 a", "key script line 1: bad time \"0.0000000001\""},
        {"99999999 a", "key script line 1: bad time \"99999999\""},
        {"2 a\n1 b", "key script line 2: time is before the previous line's"},
        {"1 foo", "key script line 1: unknown key \"foo\" (a character, space, return or esc)"},
        {"1 !", "key script line 1: unknown key \"!\" (a character, space, return or esc)"},
        {"1 a b", "key script line 1: unknown key \"a b\" (a character, space, return or esc)"},
    };
    for (const Case& c : cases) {
        KeyScript script = parse_key_script(c.text);
        EXPECT_EQ(script.error, c.error) << c.text;
        EXPECT_TRUE(script.events.empty()) << c.text;
    }
}

} // namespace
} // namespace pc98
