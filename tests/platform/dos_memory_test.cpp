// DOS memory blocks: the free amount is a machine setting, so refusals are real paths.
#include "platform/dos.h"
#include "platform/real_mode.h"
#include "machine_fixture.h"

namespace pc98 {
namespace {

class DosMemoryTest : public test::MachineTest {
protected:
    void with_kb(uint32_t kb)
    {
        Settings settings = test::quiet_settings();
        settings.conventional_kb = kb;
        restart(settings);
    }
};

TEST_F(DosMemoryTest, SixtyFourKilobytesHoldExactlyOneStagingBlock)
{
    with_kb(64);
    EXPECT_EQ(dos::largest_free_block(), 4096);
    auto block = dos::allocate_memory(4096);
    ASSERT_TRUE(block);
    EXPECT_EQ(dos::largest_free_block(), 0);
    auto refused = dos::allocate_memory(1);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, dos::Error::insufficient_memory);
    ASSERT_TRUE(dos::free_memory(block.value));
    EXPECT_EQ(dos::largest_free_block(), 4096);
}

TEST_F(DosMemoryTest, RefusesWhatDoesNotFit)
{
    with_kb(32);
    auto refused = dos::allocate_memory(4096);
    EXPECT_EQ(refused.error, dos::Error::insufficient_memory);
    EXPECT_EQ(dos::largest_free_block(), 2048);
}

TEST_F(DosMemoryTest, FreedBlocksAreReusedFirstFit)
{
    with_kb(16);  // 1024 paragraphs
    auto a = dos::allocate_memory(100), b = dos::allocate_memory(100), c = dos::allocate_memory(100);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b.value, a.value + 100);
    EXPECT_EQ(c.value, b.value + 100);
    ASSERT_TRUE(dos::free_memory(b.value));
    EXPECT_EQ(dos::largest_free_block(), 1024 - 300);
    auto small = dos::allocate_memory(60);  // fits the hole left by b
    ASSERT_TRUE(small);
    EXPECT_EQ(small.value, b.value);
    auto large = dos::allocate_memory(200);  // does not: goes after c
    ASSERT_TRUE(large);
    EXPECT_EQ(large.value, c.value + 100);
    EXPECT_EQ(dos::free_memory(uint16_t(a.value + 1)).error, dos::Error::invalid_block);
    EXPECT_EQ(dos::free_memory(b.value + 60).error, dos::Error::invalid_block);
}

TEST_F(DosMemoryTest, BlocksAreConventionalMemoryBelowA000)
{
    with_kb(512);
    auto block = dos::allocate_memory(0x8000);  // all 512 KB
    ASSERT_TRUE(block);
    EXPECT_EQ(block.value + 0x8000, 0xA000);
    uint8_t* bytes = conventional_memory(block.value, 0x10000);
    bytes[0x1234] = 0x77;
    EXPECT_EQ(peek8(block.value, 0x1234), 0x77);
    poke16(uint16_t(block.value + 0x7FFF), 0x000E, 0xA55A);
    EXPECT_EQ(conventional_memory(uint16_t(block.value + 0x7FFF), 16)[0x0E], 0x5A);
}

} // namespace
} // namespace pc98
