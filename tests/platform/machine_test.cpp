// The machine's firmware, port map and vector table.
#include <fstream>

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/real_mode.h"
#include "machine_fixture.h"
#include "temp_dir.h"

namespace pc98 {
namespace {

class MachineServicesTest : public test::MachineTest {};

Registers crt_call(uint8_t function, uint8_t al = 0, uint16_t bx = 0, uint16_t dx = 0)
{
    Registers r;
    r.set_ah(function);
    r.set_al(al);
    r.bx = bx;
    r.dx = dx;
    software_interrupt(0x18, r);
    return r;
}

TEST_F(MachineServicesTest, CrtModeRoundTripsThroughTheBiosByte)
{
    crt_call(0x0A, 0x4D, 0xC0A3);
    EXPECT_EQ(peek8(0, 0x053C), 0x4D);
    EXPECT_EQ(crt_call(0x0B, 0, 0xC0A3).al(), 0x4D);
    poke8(0, 0x053C, 0x08);
    EXPECT_EQ(crt_call(0x0B).al(), 0x08);

    crt_call(0x12);
    EXPECT_FALSE(machine().crt_bios().cursor_shown());
    crt_call(0x13, 0, 0, 0x00A0);
    crt_call(0x11);
    EXPECT_TRUE(machine().crt_bios().cursor_shown());
    EXPECT_EQ(machine().crt_bios().cursor_address(), 0x00A0);

    const auto& calls = machine().crt_bios().calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, 0x0A);
    EXPECT_EQ(calls[0].bx, 0xC0A3);
    EXPECT_EQ(calls[1].function, 0x0B);
    EXPECT_EQ(calls[1].bx, 0xC0A3);
}

TEST_F(MachineServicesTest, TimerClockBitFollowsTheSetting)
{
    EXPECT_EQ(peek8(0, 0x0501) & 0x80, 0);
    Settings settings = test::quiet_settings();
    settings.timer_2mhz = true;
    restart(settings);
    EXPECT_EQ(peek8(0, 0x0501) & 0x80, 0x80);
}

int calls_seen;
bool flag_inside;
void counting_handler()
{
    ++calls_seen;
    flag_inside = interrupt_flag();
}

TEST_F(MachineServicesTest, VectorsRunAsInterruptServiceRoutines)
{
    InterruptHandler original = dos::get_vector(0x60);
    original();  // the default handler does nothing
    calls_seen = 0;
    dos::set_vector(0x60, counting_handler);
    EXPECT_EQ(dos::get_vector(0x60), counting_handler);
    Registers r;
    software_interrupt(0x60, r);
    machine().deliver(0x60);
    EXPECT_EQ(calls_seen, 2);
    EXPECT_FALSE(flag_inside);
    EXPECT_TRUE(interrupt_flag()) << "restored on return";
    disable_interrupts();
    machine().deliver(0x60);
    EXPECT_FALSE(interrupt_flag());
    enable_interrupts();
    dos::set_vector(0x60, original);
}

TEST_F(MachineServicesTest, PortMapRoutesAndUnmappedPortsReadFF)
{
    uint8_t latch = 0;
    machine().map_ports(0x188, 0x18A, [&](uint16_t port) { return uint8_t(port == 0x18A ? latch : 0); },
                        [&](uint16_t, uint8_t v) { latch = v; });
    out8(0x188, 0x07);
    EXPECT_EQ(in8(0x18A), 0x07);
    testing::internal::CaptureStderr();
    EXPECT_EQ(in8(0x1234), 0xFF);
    in8(0x1234);
    out8(0x1235, 1);
    std::string notes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(notes,
              "pc98: port 1234h is not connected (reads FFh)\n"
              "pc98: port 1235h is not connected (write dropped)\n");
}

TEST(PortTrace, EveryAccessIsWrittenInHexadecimal)
{
    test::TempDir dir;
    Settings settings = test::quiet_settings();
    settings.trace_path = dir / "trace.txt";
    {
        MachineSession session(settings);
        out8(0xA8, 0x1F);
        out8(0xAC, 0xA0);
        in8(0xAC);
    }
    EXPECT_EQ(dir.read("trace.txt"), "0 out 00a8 1f\n0 out 00ac a0\n0 in 00ac a0\n");

    // A child program of the run adds to the trace.
    settings.trace_append = true;
    {
        MachineSession session(settings);
        out8(0x6A, 0x07);
    }
    EXPECT_EQ(dir.read("trace.txt"), "0 out 00a8 1f\n0 out 00ac a0\n0 in 00ac a0\n0 out 006a 07\n");
}

} // namespace
} // namespace pc98
