// The live clock with a sound device: the machine keeps its lead over the ear, also when a
// source of the mixer holds back more sound than the lead (a resampler's block at a low rate).
#include <gtest/gtest.h>

#include "platform/host/audio/mixed_output.h"
#include "platform/machine/live_clock.h"

namespace pc98 {
namespace {

// A device that plays everything at once: the machine may always run its lead ahead.
class InstantDevice : public AudioSink {
public:
    void write(const int16_t*, size_t) override {}
    bool live() const override { return true; }
};

// Machine time after `steps` catch-ups, the machine running each time as far as the clock
// allows and `feed` giving the sources their input up to there.
template <class Feed>
Ticks run_live(MixedOutput& output, int steps, Feed feed)
{
    LiveClock clock;
    Ticks now = 0;
    for (int i = 0; i < steps; ++i) {
        now = clock.target(now, &output);
        feed(now);
        output.render_until(now);
    }
    return now;
}

TEST(LiveClock, RunsAheadOfTheEarByTheLead)
{
    MixedOutput output(std::make_unique<InstantDevice>());
    output.mixer().add_step_channel(0.5f);
    const Ticks now = run_live(output, 50, [](Ticks) {});
    EXPECT_GE(now, 50 * Ticks(AudioSink::default_lead_ms) * ticks_per_millisecond / 2);
}

TEST(LiveClock, AStreamHeldBackLongerThanTheLeadDoesNotStallTheMachine)
{
    for (double rate : {8000.0, 11025.0}) {
        MixedOutput output(std::make_unique<InstantDevice>());
        StreamChannel& pcm = output.mixer().add_stream_channel(0.5f);
        pcm.begin_run(0, rate);
        uint64_t pushed = 0;
        const std::vector<float> frame{0.1f, 0.1f};
        const Ticks now = run_live(output, 100, [&](Ticks time) {
            for (; pushed < uint64_t(double(time) * rate / ticks_per_second); ++pushed)
                pcm.push(frame.data(), 1);
        });
        EXPECT_GE(now, ticks_per_second) << rate << " Hz";
        EXPECT_GT(output.mixer().frames_written(), 44100u / 2) << rate << " Hz";
    }
}

} // namespace
} // namespace pc98
