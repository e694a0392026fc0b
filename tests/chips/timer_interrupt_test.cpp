// The chips wired the way the machine wires them: counter 0's OUT on IRQ 0, the retrace line on
// IRQ 2, and a processor that takes each interrupt as soon as INT rises.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/pic/interrupt_controllers.h"
#include "platform/machine/pit/interval_timer.h"
#include "platform/machine/vertical_retrace/vertical_retrace.h"

namespace pc98 {
namespace {

TEST(TimerInterrupt, SampleRateInterruptsAtExactTimes) {
    Scheduler scheduler;
    IntervalTimer pit(scheduler, IntervalTimer::clock_2_5mhz);
    InterruptControllers pics;
    VerticalRetrace retrace(scheduler, Period{1000 * 28665, 1}, 500 * 28665);
    pics.reset_as_bios_leaves();
    pit.reset_as_bios_leaves();
    pit.on_out[0] = [&](bool level, Ticks) { pics.set_irq(0, level); };
    retrace.on_interrupt = [&](bool level) { pics.set_irq(2, level); };

    std::vector<std::pair<uint8_t, Ticks>> taken;
    pics.on_interrupt = [&](bool level) {
        if (!level) return;
        uint8_t vector = pics.acknowledge();
        taken.push_back({vector, scheduler.now()});
        pics.master().write(0, uint8_t(0x60 + (vector - 0x08)));  // specific EOI
    };

    scheduler.run_until(3 * 24576 * 28665);
    EXPECT_TRUE(taken.empty()) << "the firmware leaves IRQ 0 and IRQ 2 masked";

    // A 44.1 kHz-ish sample rate: count 55, mode 2; then open IRQ 0 and IRQ 2.
    const Ticks start = scheduler.now();  // on a clock edge
    pit.write(3, 0x34);
    pit.write(0, 55);
    pit.write(0, 0);
    pics.master().write(1, pics.master().read(1) & ~0x05);
    retrace.write(0, 0);
    scheduler.run_until(start + 1100 * 28665);

    // The firmware's 100 Hz ticks left IRQ 0 pending while masked: it is taken on unmasking.
    std::vector<std::pair<uint8_t, Ticks>> expected{{0x08, start}};
    const Ticks load = start + 28665;  // the clock edge after the write
    for (Ticks k = 1; load + 55 * k * 28665 <= start + 1100 * 28665; ++k)
        expected.push_back({0x08, load + 55 * k * 28665});
    // start is clock 73728. The only retrace after the write: clock 500 + 1000 x 74 = 74500 =
    // start + 772, between the count's interrupts 14 (start + 771) and 15 (start + 826).
    expected.insert(expected.begin() + 15, {0x0A, start + 772 * 28665});
    EXPECT_EQ(taken, expected);
}

} // namespace
} // namespace pc98
