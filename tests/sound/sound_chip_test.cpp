#include "platform/machine/sound_chip/sound_chip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pc98 {
namespace {

struct Change {
    Ticks time;
    float level;
};

struct ChipFixture {
    SoundChip chip{3};
    std::vector<Change> changes;
    ChipFixture() {
        chip.output_changed = [this](Ticks t, float level) { changes.push_back({t, level}); };
    }
    void write(Ticks t, uint8_t reg, uint8_t value) {
        chip.write_address(reg);
        chip.write_data(t, value);
    }
    uint8_t read(uint8_t reg) {
        chip.write_address(reg);
        return chip.read_data();
    }
};

TEST(SoundChip, RegistersReadBackTheirWidth) {
    struct Case {
        uint8_t reg, written, read;
    } cases[] = {
        {0, 0xFF, 0xFF}, {1, 0xFF, 0x0F}, {5, 0xA7, 0x07}, {6, 0xFF, 0x1F}, {7, 0xBF, 0xBF},
        {8, 0xFF, 0x1F}, {10, 0x08, 0x08}, {13, 0xFF, 0x0F}, {0x27, 0x30, 0x30},
    };
    for (const Case& c : cases) {
        ChipFixture f;
        f.write(0, c.reg, c.written);
        EXPECT_EQ(f.read(c.reg), c.read) << "register " << int(c.reg);
    }
}

TEST(SoundChip, PortAReadsTheInterruptSettingWhileAnInput) {
    for (uint8_t setting = 0; setting < 4; ++setting) {
        SoundChip chip(setting);
        chip.write_address(7);
        chip.write_data(0, 0xBF);  // port A input, port B output
        chip.write_address(14);
        EXPECT_EQ(chip.read_data() >> 6, setting);
    }
    ChipFixture f;
    f.write(0, 7, 0x7F);  // port A output: it reads what was written
    f.write(0, 14, 0x12);
    EXPECT_EQ(f.read(14), 0x12);
    EXPECT_EQ(f.chip.read_status() & 0x80, 0) << "never busy";
}

TEST(SoundChip, SteadyLevelsFollowTheCurve) {
    // The chip's output curve as its resistor model gives it: silent at level 0, full scale at
    // 15, about 3 dB a step between. Each level lies within 1.5 dB of 3 dB a step down from
    // full scale (the model's bottom step, 1 to 2, is the widest, at some 4.8 dB), and each
    // step rises by 2 dB or more.
    ChipFixture f;
    f.write(0, 7, 0x3F);
    float amplitude[16];
    for (int level = 0; level < 16; ++level) {
        f.write(100 + level, 8, uint8_t(level));
        amplitude[level] = f.chip.output();
    }
    EXPECT_EQ(amplitude[0], 0.0f);
    EXPECT_FLOAT_EQ(amplitude[15], 1.0f);
    for (int level = 1; level < 15; ++level) {
        ASSERT_GT(amplitude[level], 0.0f) << "level " << level;
        EXPECT_NEAR(20 * std::log10(amplitude[level]), -3.0 * (15 - level), 1.5) << "level " << level;
        EXPECT_GE(20 * std::log10(amplitude[level + 1] / amplitude[level]), 2.0) << "level " << level;
    }
    // Channels add linearly; bit 4 (envelope mode) leaves the low four bits playing.
    f.write(1000, 8, 0x0F);
    f.write(2000, 9, 0x1C);
    f.write(3000, 10, 0x08);
    EXPECT_FLOAT_EQ(f.chip.output(), amplitude[15] + amplitude[12] + amplitude[8]);
    ASSERT_FALSE(f.changes.empty());
    EXPECT_EQ(f.changes.back().time, 3000);
}

TEST(SoundChip, ToneTogglesEveryEightTimesThePeriodInClocks) {
    ChipFixture f;
    f.write(0, 8, 0x0F);
    f.write(0, 0, 100);  // TP = 100: a toggle every 800 clocks at 1.9968 MHz
    f.write(0, 7, 0x3E);  // tone on channel A only
    f.changes.clear();
    f.chip.advance_to(10 * ticks_per_millisecond);  // 24 toggles (24.96 of 400.64 us)
    ASSERT_EQ(f.changes.size(), 24u);
    const Ticks clock = ticks_per_second / 1996800;  // 35280
    EXPECT_EQ(f.changes[0].time, 800 * clock);
    EXPECT_EQ(f.changes[1].time, 1600 * clock);
    EXPECT_EQ(f.changes[23].time, 24 * 800 * clock);
    EXPECT_FLOAT_EQ(f.changes[0].level, 1.0f);
    EXPECT_FLOAT_EQ(f.changes[1].level, 0.0f);
}

TEST(SoundChip, NoiseOnlyChannelChangesAndStaysWithinItsLevel) {
    ChipFixture f;
    f.write(0, 9, 0x0C);
    f.write(0, 6, 1);
    f.write(0, 7, 0x2F);  // noise on channel B only
    f.chip.advance_to(5 * ticks_per_millisecond);
    ASSERT_GT(f.changes.size(), 100u);
    constexpr float level_12 = 0.3654f;  // the resistor model's amplitude at level 12
    for (const Change& c : f.changes)
        EXPECT_TRUE(c.level == 0.0f || c.level == level_12) << c.level;
}

} // namespace
} // namespace pc98
