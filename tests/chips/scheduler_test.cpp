#include "platform/machine/scheduler/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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

// Timers armed, re-armed from handlers and cancelled in a pseudo-random order run as a plain
// model says: the armed timer with the smallest due time first, the earlier arming on a tie.
TEST(Scheduler, ManyTimersRunInTheOrderOfAPlainModel) {
    constexpr int count = 7;
    using Run = std::pair<int, Ticks>;
    // What a handler does, for the scheduler and for the model alike.
    auto follow_up = [](int id, Ticks due, auto&& arm) {
        if (id % 2 == 0) arm(id, due + (id * 7 + due) % 23 + 1);  // re-arms itself
        if (id == 3) arm(5, due + 1);                            // and another
    };

    Scheduler s;
    std::vector<Run> ran;
    for (int id = 0; id < count; ++id)
        s.add_timer([&, id](Ticks due, uint32_t) {
            ran.push_back({id, due});
            follow_up(id, due, [&](int other, Ticks when) { s.schedule(TimerId(other), when); });
        });

    struct Timer {
        bool armed = false;
        Ticks due = 0;
        uint64_t order = 0;
    };
    Timer model[count];
    uint64_t armings = 0;
    Ticks model_now = 0;
    auto model_arm = [&](int id, Ticks due) { model[id] = {true, std::max(due, model_now), armings++}; };
    auto model_run_until = [&](Ticks limit) {
        std::vector<Run> runs;
        for (;;) {
            int best = -1;
            for (int i = 0; i < count; ++i)
                if (model[i].armed && model[i].due <= limit &&
                    (best < 0 || model[i].due < model[best].due ||
                     (model[i].due == model[best].due && model[i].order < model[best].order)))
                    best = i;
            if (best < 0) break;
            model_now = model[best].due;
            model[best].armed = false;
            runs.push_back({best, model_now});
            follow_up(best, model_now, model_arm);
        }
        model_now = std::max(model_now, limit);
        return runs;
    };

    uint32_t random = 12345;
    auto next_random = [&] { return (random = random * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 3000; ++step) {
        const uint32_t action = next_random() % 10, id = next_random() % count;
        if (action < 4) {
            const Ticks due = s.now() + Ticks(next_random() % 60) - 5;  // now and then in the past
            s.schedule(TimerId(id), due);
            model_arm(int(id), due);
        } else if (action < 5) {
            s.cancel(TimerId(id));
            model[id].armed = false;
        } else {
            const Ticks limit = s.now() + Ticks(next_random() % 40);
            ran.clear();
            s.run_until(limit);
            ASSERT_EQ(ran, model_run_until(limit)) << "step " << step;
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(s.armed(TimerId(i)), model[i].armed) << "step " << step << ", timer " << i;
        }
    }
}

} // namespace
} // namespace pc98
