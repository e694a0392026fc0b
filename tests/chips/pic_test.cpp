#include "platform/machine/pic/interrupt_controllers.h"

#include <gtest/gtest.h>

namespace pc98 {
namespace {

// A single controller initialised as the PC-98's master: vectors 08h-0Fh, fully nested,
// normal EOI, all lines open.
Pic8259 master_chip() {
    Pic8259 pic;
    pic.write(0, 0x11);  // ICW1: edge, cascade, ICW4 follows
    pic.write(1, 0x08);  // ICW2
    pic.write(1, 0x80);  // ICW3
    pic.write(1, 0x01);  // ICW4: 8086, normal EOI, no special nesting
    pic.write(1, 0x00);  // OCW1: nothing masked
    return pic;
}

TEST(Pic, HighestPriorityFirstAndNesting) {
    Pic8259 pic = master_chip();
    int changes = 0;
    pic.on_output = [&](bool) { ++changes; };
    pic.set_input(3, true);
    pic.set_input(1, true);
    EXPECT_TRUE(pic.output());
    EXPECT_EQ(pic.vector_for(pic.acknowledge()), 0x09);
    EXPECT_EQ(pic.isr(), 0x02);
    EXPECT_EQ(pic.irr(), 0x08);
    EXPECT_FALSE(pic.output()) << "IR3 waits behind IR1 in service";
    pic.set_input(0, true);  // higher than IR1: nests
    EXPECT_TRUE(pic.output());
    EXPECT_EQ(pic.vector_for(pic.acknowledge()), 0x08);
    EXPECT_EQ(pic.isr(), 0x03);
    pic.write(0, 0x20);  // non-specific EOI ends the highest: IR0
    EXPECT_EQ(pic.isr(), 0x02);
    EXPECT_FALSE(pic.output());
    pic.write(0, 0x20);
    EXPECT_TRUE(pic.output());
    EXPECT_EQ(pic.vector_for(pic.acknowledge()), 0x0B);
    EXPECT_GT(changes, 0);
}

TEST(Pic, SpecificEoiEndsTheNamedLineOnly) {
    Pic8259 pic = master_chip();
    pic.set_input(3, true);
    pic.acknowledge();
    pic.set_input(1, true);
    pic.acknowledge();
    ASSERT_EQ(pic.isr(), 0x0A);
    pic.write(0, 0x63);  // specific EOI for IR3, the lower one
    EXPECT_EQ(pic.isr(), 0x02);
    pic.write(0, 0x60);  // IR0 is not in service: nothing changes
    EXPECT_EQ(pic.isr(), 0x02);
    pic.write(0, 0x61);
    EXPECT_EQ(pic.isr(), 0x00);
}

TEST(Pic, MaskedRequestWaitsUntilUnmasked) {
    Pic8259 pic = master_chip();
    pic.write(1, 0x01);
    pic.set_input(0, true);
    EXPECT_FALSE(pic.output());
    EXPECT_EQ(pic.irr(), 0x01);
    pic.write(1, 0x00);
    EXPECT_TRUE(pic.output());
    EXPECT_EQ(pic.vector_for(pic.acknowledge()), 0x08);
}

TEST(Pic, EdgeTriggeredRequests) {
    Pic8259 pic = master_chip();
    pic.set_input(2, true);
    pic.acknowledge();
    pic.set_input(2, true);  // still high: no new edge, no new request
    pic.write(0, 0x20);
    EXPECT_FALSE(pic.output());
    pic.set_input(2, false);
    EXPECT_FALSE(pic.output());
    pic.set_input(2, true);
    EXPECT_TRUE(pic.output());
    // A request stays latched when the line falls before the acknowledge.
    pic.set_input(2, false);
    EXPECT_TRUE(pic.output());
}

TEST(Pic, Ocw3SelectsWhatTheCommandPortReads) {
    Pic8259 pic;
    pic.set_input(5, true);
    EXPECT_EQ(pic.read(0), 0x20) << "power-on: IRR";
    pic = master_chip();
    pic.set_input(5, true);
    pic.set_input(6, true);
    pic.acknowledge();
    EXPECT_EQ(pic.read(0), 0x40) << "after ICW1: IRR";
    pic.write(0, 0x0B);
    EXPECT_EQ(pic.read(0), 0x20);
    EXPECT_EQ(pic.read(0), 0x20) << "the selection stays";
    pic.write(0, 0x0A);
    EXPECT_EQ(pic.read(0), 0x40);
    pic.write(1, 0x5A);
    EXPECT_EQ(pic.read(1), 0x5A);
}

TEST(Pic, PollAndSpuriousAcknowledge) {
    Pic8259 pic = master_chip();
    pic.set_input(4, true);
    pic.write(1, 0x10);  // masked after INT rose
    EXPECT_EQ(pic.vector_for(pic.acknowledge()), 0x0F) << "spurious: IR7";
    EXPECT_EQ(pic.isr(), 0x00);
    pic.write(1, 0x00);
    pic.write(0, 0x0C);  // OCW3 poll
    EXPECT_EQ(pic.read(0), 0x84);
    EXPECT_EQ(pic.isr(), 0x10);
    pic.write(0, 0x0C);
    EXPECT_EQ(pic.read(0), 0x00);
}

TEST(Pic, RotationMovesTheLowestPriority) {
    Pic8259 pic = master_chip();
    pic.write(0, 0xC3);  // set priority: IR3 lowest, so IR4 highest
    pic.set_input(2, true);
    pic.set_input(5, true);
    EXPECT_EQ(pic.acknowledge(), 5);
    pic.write(0, 0xA0);  // rotate on non-specific EOI: IR5 becomes the lowest
    EXPECT_EQ(pic.isr(), 0x00);
    pic.set_input(6, true);
    EXPECT_EQ(pic.acknowledge(), 6) << "IR6 now highest";
}

TEST(InterruptControllers, AsTheBiosLeavesThem) {
    InterruptControllers pics;
    pics.reset_as_bios_leaves();
    EXPECT_EQ(pics.master().read(1), 0x7D);
    EXPECT_EQ(pics.slave().read(1), 0xFF);
    // The slave's command port reads IRR: a masked request shows there, nothing in service.
    pics.set_irq(12, true);
    EXPECT_EQ(pics.slave().read(0), 0x10);
    EXPECT_FALSE(pics.interrupt_pending());
    // Unmasking the timer line the way a program does (read, clear bit 0, write back).
    pics.master().write(1, pics.master().read(1) & 0xFE);
    pics.set_irq(0, true);
    EXPECT_EQ(pics.acknowledge(), 0x08);
}

TEST(InterruptControllers, SlaveRequestCascadesThroughIr7) {
    InterruptControllers pics;
    pics.reset_as_bios_leaves();
    bool cpu_int = false;
    pics.on_interrupt = [&](bool level) { cpu_int = level; };
    pics.slave().write(1, 0xEE);  // open IRQ 8 and IRQ 12
    pics.set_irq(12, true);
    EXPECT_TRUE(cpu_int);
    EXPECT_EQ(pics.acknowledge(), 0x14);
    EXPECT_EQ(pics.master().isr(), 0x80);
    EXPECT_EQ(pics.slave().isr(), 0x10);
    EXPECT_FALSE(cpu_int);

    // Special fully nested master: a higher slave request gets through while IR7 is in service.
    pics.set_irq(8, true);
    EXPECT_TRUE(cpu_int);
    EXPECT_EQ(pics.acknowledge(), 0x10);
    EXPECT_EQ(pics.slave().isr(), 0x11);

    // The cascaded end of interrupt: EOI the slave, then the master only when the slave's ISR
    // reads 0.
    auto send_eoi = [&] {
        pics.master().write(0, 0x0B);
        if (!(pics.master().read(0) & 0x80)) return pics.master().write(0, 0x20);
        pics.slave().write(0, 0x20);
        pics.slave().write(0, 0x0B);
        if (pics.slave().read(0) == 0) pics.master().write(0, 0x20);
    };
    send_eoi();
    EXPECT_EQ(pics.slave().isr(), 0x10);
    EXPECT_EQ(pics.master().isr(), 0x80) << "IRQ 12 still in service on the slave";
    send_eoi();
    EXPECT_EQ(pics.slave().isr(), 0x00);
    EXPECT_EQ(pics.master().isr(), 0x00);
}

TEST(InterruptControllers, SpuriousAcknowledgeLeavesTheSlaveAlone) {
    InterruptControllers pics;
    pics.reset_as_bios_leaves();
    pics.slave().write(1, 0xEF);
    pics.master().write(1, 0xFF);  // IR7 closed: the slave's request does not reach the CPU
    pics.set_irq(12, true);
    EXPECT_FALSE(pics.interrupt_pending());
    EXPECT_EQ(pics.acknowledge(), 0x0F) << "the master's own IR7 answer";
    EXPECT_EQ(pics.slave().isr(), 0x00);
    EXPECT_EQ(pics.master().isr(), 0x00);
}

TEST(InterruptControllers, TimerInterruptsASlaveHandler) {
    InterruptControllers pics;
    pics.reset_as_bios_leaves();
    pics.master().write(1, 0x7C);
    pics.slave().write(1, 0xEF);
    pics.set_irq(12, true);
    EXPECT_EQ(pics.acknowledge(), 0x14);
    pics.set_irq(0, true);
    EXPECT_TRUE(pics.interrupt_pending());
    EXPECT_EQ(pics.acknowledge(), 0x08);
    pics.master().write(0, 0x60);  // the timer handler's specific EOI
    EXPECT_EQ(pics.master().isr(), 0x80);
}

} // namespace
} // namespace pc98
