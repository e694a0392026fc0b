// The 86 board probe on a scripted port bus: which identity values mean a board, the exact
// accesses of a probe, and the interrupt flag around the sound chip's part.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "playback/device_board86.h"
#include "platform/cpu.h"
#include "platform/ports.h"

namespace {

struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
    bool interrupts_enabled;
    friend bool operator==(const Access&, const Access&) = default;
};

struct ScriptedBus {
    std::map<uint16_t, std::deque<uint8_t>> reads;  // values each port gives, in turn
    std::vector<Access> log;
    bool interrupt_flag = true;
};
ScriptedBus bus;

} // namespace

// The platform functions the probe calls, answered by the script.
namespace pc98 {
uint8_t in8(uint16_t port)
{
    auto& queue = bus.reads[port];
    uint8_t value = 0xFF;  // an unscripted port reads as unmapped
    if (!queue.empty()) {
        value = queue.front();
        queue.pop_front();
    }
    bus.log.push_back({false, port, value, bus.interrupt_flag});
    return value;
}
void out8(uint16_t port, uint8_t value) { bus.log.push_back({true, port, value, bus.interrupt_flag}); }
void disable_interrupts() { bus.interrupt_flag = false; }
void enable_interrupts() { bus.interrupt_flag = true; }
bool interrupt_flag() { return bus.interrupt_flag; }
} // namespace pc98

namespace playback {
namespace {

class Board86Probe : public testing::Test {
protected:
    void SetUp() override { bus = ScriptedBus{}; board86_reset(); }
};

TEST_F(Board86Probe, IdentityHighNibbleChoosesTheBase)
{
    struct Case {
        uint8_t identity;
        uint16_t base;
    };
    for (const Case c : {Case{0x40, 0x188}, Case{0x4F, 0x188}, Case{0x42, 0x188}, Case{0x50, 0x288},
                         Case{0x5F, 0x288}, Case{0x00, 0}, Case{0x30, 0}, Case{0x60, 0},
                         Case{0xC4, 0}, Case{0xFF, 0}}) {
        bus = ScriptedBus{};
        bus.reads[0xA460] = {c.identity};
        bus.reads[c.base] = {0x00, 0x00};
        bus.reads[uint16_t(c.base + 2)] = {0x00, 0xC0};
        const uint8_t vector = detect_board86();
        EXPECT_EQ(board86_settings().base, c.base) << int(c.identity);
        EXPECT_EQ(vector, c.base ? 0x14 : 0) << int(c.identity);
        // the identity is written back with bit 1 cleared, board or not
        ASSERT_GE(bus.log.size(), 2u);
        EXPECT_EQ(bus.log[1], (Access{true, 0xA460, uint8_t(c.identity & ~2), true}));
        if (c.base == 0) {
            EXPECT_EQ(bus.log.size(), 2u) << "no sound chip access without a board";
            EXPECT_EQ(board86_settings().vector, 0);
        }
    }
}

TEST_F(Board86Probe, InterruptSettingSelectsTheLine)
{
    struct Case {
        uint8_t port_a;
        uint8_t vector, mask_port, mask_bit;
    };
    for (const Case c : {Case{0x00, 0x0B, 0x02, 0x08}, Case{0x7F, 0x15, 0x0A, 0x20},
                         Case{0x80, 0x12, 0x0A, 0x04}, Case{0xC5, 0x14, 0x0A, 0x10}}) {
        bus = ScriptedBus{};
        bus.reads[0xA460] = {0x40};
        bus.reads[0x188] = {0x00, 0x00};
        bus.reads[0x18A] = {0x00, c.port_a};
        EXPECT_EQ(detect_board86(), c.vector);
        EXPECT_EQ(board86_settings().mask_port, c.mask_port);
        EXPECT_EQ(board86_settings().mask_bit, c.mask_bit);
    }
}

TEST_F(Board86Probe, ProbeMakesTheChipsPortAnInputWithInterruptsDisabled)
{
    bus.reads[0xA460] = {0x52};
    bus.reads[0x288] = {0x80, 0x80, 0x00, 0x00};  // busy twice before the first selection
    bus.reads[0x28A] = {0x5B, 0x40};              // mixer 5Bh; port A setting 1
    EXPECT_EQ(detect_board86(), 0x15);
    const std::vector<Access> expected = {
        {false, 0xA460, 0x52, true}, {true, 0xA460, 0x50, true},
        {false, 0x288, 0x80, false}, {false, 0x288, 0x80, false}, {false, 0x288, 0x00, false},
        {true, 0x288, 7, false},     {true, 0x5F, 0, false},      {true, 0x5F, 0, false},
        {true, 0x5F, 0, false},      {true, 0x5F, 0, false},
        {false, 0x28A, 0x5B, false}, {true, 0x28A, 0x9B, false},  // (5B & 3F) | 80
        {false, 0x288, 0x00, false}, {true, 0x288, 14, false},    {true, 0x5F, 0, false},
        {true, 0x5F, 0, false},      {true, 0x5F, 0, false},      {true, 0x5F, 0, false},
        {false, 0x28A, 0x40, false},
    };
    EXPECT_EQ(bus.log, expected);
    EXPECT_TRUE(bus.interrupt_flag);
}

TEST_F(Board86Probe, ResetForgetsAFoundBoard)
{
    bus.reads[0xA460] = {0x40};
    bus.reads[0x188] = {0x00, 0x00};
    bus.reads[0x18A] = {0x00, 0xC0};
    ASSERT_EQ(detect_board86(), 0x14);
    board86_reset();
    EXPECT_EQ(board86_settings().vector, 0);
    EXPECT_EQ(board86_settings().base, 0);
}

} // namespace
} // namespace playback
