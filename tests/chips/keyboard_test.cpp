#include "platform/machine/keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/machine/keyboard/key_script.h"
#include "platform/machine/keyboard/scan_codes.h"
#include "platform/machine/keyboard/scripted_keys.h"

namespace pc98 {
namespace {

TEST(ScanCodes, KeysOfTheLayout) {
    struct Case {
        uint8_t character;
        int key;
    };
    const Case cases[] = {
        {0x1B, 0x00}, {'1', 0x01}, {'9', 0x09}, {'0', 0x0A}, {'-', 0x0B}, {'Q', 0x10},
        {'P', 0x19},  {'q', 0x10}, {0x0D, 0x1C}, {'A', 0x1D}, {'L', 0x25}, {'a', 0x1D},
        {'Z', 0x29},  {'M', 0x2F}, {'m', 0x2F}, {'/', 0x32}, {' ', 0x34}, {'!', -1},
        {'#', -1},    {0x00, -1},
    };
    for (const Case& c : cases) {
        auto key = scan::key_for_character(c.character);
        EXPECT_EQ(key ? int(*key) : -1, c.key) << int(c.character);
    }
}

TEST(Keyboard, BitmapBytesAndBits) {
    Scheduler s;
    Keyboard kb(s);
    std::map<uint16_t, uint8_t> memory;
    kb.on_key_state_byte = [&](uint16_t address, uint8_t value) { memory[address] = value; };
    kb.press(0x00);  // ESC: bit 0 of 052Ah
    kb.press(0x1D);  // A: byte 3, bit 5
    kb.press(0x1C);  // RETURN: byte 3, bit 4
    kb.press(0x34);  // SPACE: byte 6, bit 4
    kb.press(0x7F);  // the last bit: byte 15, bit 7
    EXPECT_EQ(memory, (std::map<uint16_t, uint8_t>{
                          {0x052A, 0x01}, {0x052D, 0x30}, {0x0530, 0x10}, {0x0539, 0x80}}));
    kb.release(0x1D);
    EXPECT_EQ(memory[0x052D], 0x10);
    EXPECT_TRUE(kb.key_down(0x00));
    EXPECT_FALSE(kb.key_down(0x1D));
}

TEST(Keyboard, StrokeHoldsTheKeyThenReleases) {
    Scheduler s;
    Keyboard kb(s);
    kb.stroke({'a', 0x1D});
    EXPECT_TRUE(kb.key_down(0x1D));
    s.run_until(30 * ticks_per_millisecond);
    kb.stroke({'a', 0x1D});  // struck again while held: down until 80 ms
    kb.stroke({'%', std::nullopt});
    s.run_until(79 * ticks_per_millisecond);
    EXPECT_TRUE(kb.key_down(0x1D));
    s.run_until(80 * ticks_per_millisecond);
    EXPECT_FALSE(kb.key_down(0x1D));
    EXPECT_EQ(kb.read_character(), 'a');
    EXPECT_EQ(kb.read_character(), 'a');
    EXPECT_EQ(kb.read_character(), '%');
    EXPECT_FALSE(kb.read_character());
}

TEST(ScriptedKeys, StrikesAtScriptTimesAndEndsWithEsc) {
    Scheduler s;
    Keyboard kb(s);
    KeyScript script = parse_key_script("0.5 1\n0.5 b\n2 return\n");
    ASSERT_TRUE(script.ok()) << script.error;
    ScriptedKeys keys(s, kb, script.events);

    s.run_until(ticks_per_second / 2 - 1);
    EXPECT_FALSE(kb.character_waiting());
    s.run_until(ticks_per_second / 2);
    EXPECT_TRUE(kb.key_down(0x01));
    EXPECT_TRUE(kb.key_down(0x2D));
    EXPECT_EQ(kb.read_character(), '1');
    EXPECT_EQ(kb.read_character(), 'b');
    s.run_until(2 * ticks_per_second);
    EXPECT_FALSE(kb.key_down(0x01));
    EXPECT_EQ(kb.read_character(), 0x0D);
    s.run_until(3 * ticks_per_second - 1);
    EXPECT_FALSE(kb.key_down(scan::esc));
    EXPECT_FALSE(keys.finished());
    s.run_until(3 * ticks_per_second);  // one second after the last line
    EXPECT_TRUE(kb.key_down(scan::esc));
    EXPECT_EQ(kb.read_character(), 0x1B);
    EXPECT_TRUE(keys.finished());
}

TEST(ScriptedKeys, EmptyScriptStrikesEscAtOnce) {
    Scheduler s;
    Keyboard kb(s);
    ScriptedKeys keys(s, kb, {});
    s.run_until(0);
    EXPECT_TRUE(kb.key_down(scan::esc));
}

} // namespace
} // namespace pc98
