#include "platform/machine/vertical_retrace/vertical_retrace.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc98 {
namespace {

TEST(VerticalRetrace, OneInterruptPerWriteOfPort64) {
    Scheduler s;
    // A frame of 1000 ticks keeps the arithmetic by hand simple: retraces at 0, 1000, 2000...
    VerticalRetrace retrace(s, Period{1000, 1});
    std::vector<std::pair<bool, Ticks>> edges;
    retrace.on_interrupt = [&](bool level) { edges.push_back({level, s.now()}); };

    s.run_until(3500);
    EXPECT_TRUE(edges.empty()) << "disarmed after reset";
    retrace.write(0, 0x00);  // arms: the retrace at 4000 raises the line
    s.run_until(9500);       // ... and nothing after it without another write
    retrace.write(0, 0xFF);  // lowers the line and arms again
    s.run_until(10500);
    EXPECT_EQ(edges, (std::vector<std::pair<bool, Ticks>>{{true, 4000}, {false, 9500},
                                                          {true, 10000}}));
    EXPECT_EQ(retrace.frames(), 11u);
}

TEST(VerticalRetrace, FrameRateOf640x480) {
    Scheduler s;
    VerticalRetrace retrace(s);
    s.run_until(1001 * ticks_per_second);  // 1001 s hold 60000 frames exactly
    EXPECT_EQ(retrace.frames(), 60001u);   // the one at time 0 included
}

} // namespace
} // namespace pc98
