#include "platform/machine/scheduler/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc98 {
namespace {

TEST(Scheduler, RunsByTimeThenByArmingOrder) {
    Scheduler s;
    std::string order;
    auto named = [&](char c) { return s.add_timer([&order, c](Ticks, uint32_t) { order += c; }); };
    TimerId a = named('a'), b = named('b'), c = named('c'), d = named('d');
    s.schedule(b, 100);
    s.schedule(a, 100);
    s.schedule(c, 100);
    s.schedule(d, 50);  // armed last, due first
    s.schedule(a, 100);  // re-armed: now after c
    s.run_until(100);
    EXPECT_EQ(order, "dbca");
}

TEST(Scheduler, ClockStandsAtEachDueTimeThenAtTheLimit) {
    Scheduler s;
    std::vector<Ticks> seen;
    TimerId t = s.add_timer([&](Ticks due, uint32_t tag) {
        seen.push_back(s.now());
        EXPECT_EQ(due, s.now());
        if (tag < 2) s.schedule(0, due + 10, tag + 1);  // re-arms itself from its handler
    });
    s.schedule(t, 5, 0);
    s.run_until(100);
    EXPECT_EQ(seen, (std::vector<Ticks>{5, 15, 25}));
    EXPECT_EQ(s.now(), 100);
    EXPECT_FALSE(s.armed(t));
}

TEST(Scheduler, CancelAndRescheduleReplaceTheOccurrence) {
    Scheduler s;
    std::vector<Ticks> seen;
    TimerId t = s.add_timer([&](Ticks due, uint32_t) { seen.push_back(due); });
    s.schedule(t, 10);
    s.schedule(t, 30);  // replaces 10
    s.run_until(20);
    EXPECT_TRUE(seen.empty());
    s.cancel(t);
    s.run_until(50);
    EXPECT_TRUE(seen.empty());
    s.schedule(t, 10);  // in the past: runs at once, at the current time
    EXPECT_TRUE(s.run_next());
    EXPECT_EQ(seen, (std::vector<Ticks>{50}));
    EXPECT_FALSE(s.run_next());
}

TEST(Scheduler, PeriodicEventsDoNotDrift) {
    // 59.94 Hz frames: 1001/60000 s = 1 175 292 518.4 ticks, not a whole number.
    Scheduler s;
    std::vector<Ticks> dues;
    TimerId t = s.add_timer([&](Ticks due, uint32_t) { dues.push_back(due); });
    const Ticks first = 7;
    s.schedule_periodic(t, first, period_of_rate(60000, 1001));
    // Handled late in big jumps: the due times must not depend on when they were handled.
    for (Ticks limit = 0; limit <= 1001 * ticks_per_second + first; limit += ticks_per_second / 3)
        s.run_until(limit);
    s.run_until(1001 * ticks_per_second + first);
    ASSERT_EQ(dues.size(), 60001u);
    EXPECT_EQ(dues[1] - dues[0], 1'175'292'518);
    EXPECT_EQ(dues[10], first + 11'752'925'184);  // 10 x 1 175 292 518.4
    EXPECT_EQ(dues[60000], first + 1001 * ticks_per_second);  // 60000 frames = 1001 s exactly
    for (size_t k = 0; k < dues.size(); k += 997) {
        Ticks expected = first + Ticks((__int128)k * ticks_per_second * 1001 / 60000);
        ASSERT_EQ(dues[k], expected) << k;
    }
}

TEST(Scheduler, TimerRatesAreWholeTickCounts) {
    EXPECT_EQ(ticks_per_second / 2'457'600, 28665);
    EXPECT_EQ(ticks_per_second / 1'996'800, 35280);
    EXPECT_EQ(ticks_per_second / 44'100, 1'597'440);
    EXPECT_EQ(ticks_per_second * 32 % (44'100 * 3), 0);  // 4134.375 Hz
    EXPECT_EQ(ticks_to_ns(ticks_per_second), 1'000'000'000u);
    EXPECT_EQ(ticks_to_ns(28665), 406u);  // one 2.4576 MHz clock: 406.9 ns
}

} // namespace
} // namespace pc98
