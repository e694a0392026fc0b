#include "platform/machine/speaker/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/host/audio/step_channel.h"

namespace pc98 {
namespace {

TEST(Speaker, FollowsTheCounterOnlyWhileTheGateIsOn) {
    Speaker speaker;
    std::vector<float> levels;
    speaker.level_changed = [&](Ticks, float level) { levels.push_back(level); };
    speaker.set_counter_output(10, false);  // gate off: silent, no change
    speaker.set_counter_output(20, true);
    speaker.set_gate(30, true);             // OUT high: the speaker rises
    speaker.set_counter_output(40, false);
    speaker.set_gate(50, false);            // already low: no change
    speaker.set_counter_output(60, true);
    EXPECT_EQ(levels, (std::vector<float>{1.0f, 0.0f}));
}

// Counter 1 in mode 0 at 2.4576 MHz rewritten every 148 counts: OUT is low for n + 1 counts.
std::vector<float> render_pulse_train(uint32_t width, double seconds) {
    Speaker speaker;
    StepChannel channel;
    speaker.level_changed = [&](Ticks t, float level) { channel.set_level(t, level); };
    speaker.set_gate(0, true);
    auto at = [](uint64_t counts) { return Ticks(counts) * (ticks_per_second / 2457600); };
    uint64_t periods = uint64_t(seconds * 2457600 / 148);
    for (uint64_t k = 0; k < periods; ++k) {
        speaker.set_counter_output(at(k * 148), false);
        if (width + 1 < 148)
            speaker.set_counter_output(at(k * 148 + width + 1), true);
    }
    channel.produce_until(at(periods * 148));
    std::vector<float> out(2 * channel.available(), 0.0f);
    channel.mix_into(out.data(), channel.available(), 1.0f);
    return out;
}

TEST(Speaker, PulseTrainIntegratesToItsMeanLevel) {
    for (uint32_t width : {0u, 1u, 37u, 74u, 120u, 147u, 148u}) {
        std::vector<float> out = render_pulse_train(width, 0.3);
        double expected = width + 1 >= 148 ? 0.0 : 1.0 - (width + 1) / 148.0;
        // Average the middle 0.2 s, a whole number of periods give or take one.
        size_t first = 2 * 2205, count = 8820;
        ASSERT_GE(out.size() / 2, first / 2 + count);
        double sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += out[first + 2 * i];
        EXPECT_NEAR(sum / count, expected, 2e-4) << "width " << width;
    }
}

TEST(StepChannel, AStepLandsAtItsTimeAfterALongSilence) {
    StepChannel channel;
    channel.set_level(1500 * ticks_per_millisecond, 1.0f);  // 1.5 s of 0 (skipped), then 1
    channel.produce_until(1600 * ticks_per_millisecond);
    std::vector<float> out(2 * channel.available(), 0.0f);
    channel.mix_into(out.data(), channel.available(), 1.0f);
    ASSERT_GT(out.size() / 2, 66200u);
    size_t crossing = 0;
    while (crossing < out.size() / 2 && out[2 * crossing] < 0.5f)
        ++crossing;
    EXPECT_NEAR(double(crossing), 66150.0, 1.0);  // 1.5 s x 44100
    EXPECT_NEAR(out[2 * 66000], 0.0f, 1e-4);
    EXPECT_NEAR(out[2 * 66300], 1.0f, 1e-3);
}

} // namespace
} // namespace pc98
