// The XMS driver through its register interface: INT 2Fh, then far calls to its entry.
#include <cstring>
#include <vector>

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/real_mode.h"
#include "machine_fixture.h"

namespace pc98 {
namespace {

#pragma pack(push, 1)
struct Move {
    uint32_t length;
    uint16_t source_handle;
    uint32_t source_offset;
    uint16_t dest_handle;
    uint32_t dest_offset;
};
#pragma pack(pop)

uint32_t real_address(uint16_t segment, uint16_t offset) { return uint32_t(segment) << 16 | offset; }

class XmsDriverTest : public test::MachineTest {
protected:
    void SetUp() override
    {
        Settings settings = test::quiet_settings();
        settings.xms_kb = 1024;
        start(settings);
        Registers r;
        r.ax = 0x4310;
        software_interrupt(0x2F, r);
        entry = {r.es, r.bx};
    }

    Registers call(uint8_t function, uint16_t dx = 0, const void* data = nullptr)
    {
        Registers r;
        r.set_ah(function);
        r.dx = dx;
        r.ds_si_data = data;
        far_call(entry, r);
        return r;
    }
    uint16_t allocate(uint16_t kb)
    {
        Registers r = call(0x09, kb);
        EXPECT_EQ(r.ax, 1);
        return r.dx;
    }
    Registers move(const Move& m) { return call(0x0B, 0, &m); }

    FarPtr entry;
};

TEST(XmsInstallation, AnswersOnlyWhenConfigured)
{
    for (uint32_t kb : {0u, 64u}) {
        Settings settings = test::quiet_settings();
        settings.xms_kb = kb;
        MachineSession session(settings);
        Registers r;
        r.ax = 0x4300;
        software_interrupt(0x2F, r);
        EXPECT_EQ(r.al(), kb ? 0x80 : 0x00) << kb;
    }
}

TEST_F(XmsDriverTest, QueryFollowsAllocationAndRelease)
{
    Registers q = call(0x08);
    EXPECT_EQ(q.ax, 1024);
    EXPECT_EQ(q.dx, 1024);
    uint16_t a = allocate(640);
    uint16_t b = allocate(100);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    q = call(0x08);
    EXPECT_EQ(q.ax, 284);
    EXPECT_EQ(q.dx, 284);
    EXPECT_EQ(call(0x0A, a).ax, 1);
    q = call(0x08);
    EXPECT_EQ(q.ax, 924);
    // A freed handle names nothing any more.
    Registers again = call(0x0A, a);
    EXPECT_EQ(again.ax, 0);
    EXPECT_EQ(again.bl(), 0xA2);
}

TEST_F(XmsDriverTest, RefusesMoreThanIsFree)
{
    Registers r = call(0x09, 1025);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), 0xA0);
    allocate(1024);
    r = call(0x09, 1);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), 0xA0);
}

TEST_F(XmsDriverTest, RunsOutOfHandles)
{
    for (int i = 0; i < 32; ++i)
        allocate(1);
    Registers r = call(0x09, 1);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), 0xA1);
}

TEST_F(XmsDriverTest, MovesSixtyFourKilobytesInOneCallBothWays)
{
    uint16_t handle = allocate(256);
    auto block = dos::allocate_memory(2 * 4096);  // 128 KB: a source half and a destination half
    ASSERT_TRUE(block);
    uint16_t source = block.value, destination = uint16_t(block.value + 4096);
    uint8_t* src = conventional_memory(source);
    for (uint32_t i = 0; i < 0x10000; ++i)
        src[i] = uint8_t(i * 7 + (i >> 8));

    Registers r = move({0x10000, 0, real_address(source, 0), handle, 0x10000});
    EXPECT_EQ(r.ax, 1);
    r = move({0x10000, handle, 0x10000, 0, real_address(destination, 0)});
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(std::memcmp(conventional_memory(destination), src, 0x10000), 0);

    // Bytes never written read as zero.
    r = move({0x10000, handle, 0, 0, real_address(destination, 0)});
    EXPECT_EQ(r.ax, 1);
    std::vector<uint8_t> zero(0x10000, 0);
    EXPECT_EQ(std::memcmp(conventional_memory(destination), zero.data(), 0x10000), 0);
}

// A refused move leaves both sides as they were.
TEST_F(XmsDriverTest, RefusedMovesTouchNothing)
{
    uint16_t handle = allocate(64);  // 65536 bytes
    auto block = dos::allocate_memory(16);
    ASSERT_TRUE(block);
    uint16_t segment = block.value;
    uint8_t* conventional = conventional_memory(segment, 256);
    std::memset(conventional, 0x5A, 256);
    ASSERT_EQ(move({256, 0, real_address(segment, 0), handle, 0xFF00}).ax, 1);
    std::memset(conventional, 0x11, 256);

    struct Case {
        const char* what;
        Move move;
        uint8_t error;
    };
    const Case cases[] = {
        {"odd length", {3, 0, real_address(segment, 0), handle, 0}, 0xA7},
        {"destination past the block", {4, 0, real_address(segment, 0), handle, 0xFFFE}, 0xA6},
        {"destination offset far out", {2, 0, real_address(segment, 0), handle, 0xFFFFFFFE}, 0xA6},
        {"source past the block", {256, handle, 0xFF02, 0, real_address(segment, 0)}, 0xA4},
        {"source handle unknown", {2, 9, 0, 0, real_address(segment, 0)}, 0xA3},
        {"destination handle unknown", {2, 0, real_address(segment, 0), 9, 0}, 0xA5},
        {"real-mode source beyond 1 MB", {0x20, 0, real_address(0xFFFF, 0x0000), handle, 0}, 0xA4},
    };
    for (const Case& c : cases) {
        Registers r = move(c.move);
        EXPECT_EQ(r.ax, 0) << c.what;
        EXPECT_EQ(r.bl(), c.error) << c.what;
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(conventional[i], 0x11) << i;
    ASSERT_EQ(move({256, handle, 0xFF00, 0, real_address(segment, 0)}).ax, 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(conventional[i], 0x5A) << i;
}

TEST_F(XmsDriverTest, LargeBlockCostsOnlyWhatIsWritten)
{
    restart([] {
        Settings s = test::quiet_settings();
        s.xms_kb = 16384;
        return s;
    }());
    Registers r;
    r.ax = 0x4310;
    software_interrupt(0x2F, r);
    entry = {r.es, r.bx};
    uint16_t handle = allocate(16384);
    ExtendedMemory& memory = machine().xms_driver()->memory();
    EXPECT_EQ(memory.committed_bytes(), 0u);
    auto block = dos::allocate_memory(1);
    ASSERT_TRUE(block);
    poke16(block.value, 0, 0xBEEF);
    ASSERT_EQ(move({2, 0, real_address(block.value, 0), handle, 16384u * 1024 - 2}).ax, 1);
    EXPECT_EQ(memory.committed_bytes(), 65536u);
    poke16(block.value, 0, 0);
    ASSERT_EQ(move({2, handle, 16384u * 1024 - 2, 0, real_address(block.value, 0)}).ax, 1);
    EXPECT_EQ(peek16(block.value, 0), 0xBEEF);
}

TEST_F(XmsDriverTest, UnknownFunctionFails)
{
    Registers r = call(0x55);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bl(), 0x80);
}

} // namespace
} // namespace pc98
