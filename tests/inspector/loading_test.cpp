// Loading into sample_store, read back from a stand-in XMS block: the layout, the load steps
// and their moves, ADPCM decoded per sample, and the memory failures.
#include <string>
#include <vector>

#include "fake_xms.h"
#include "inspector/program_state.h"
#include "melvar_harness.h"

namespace inspector_test {
namespace {

using inspector::program;

// The pack ADPCM written out from its description: step and index tables, diff
// (m + 1) * step / 8, an 8-bit predictor, output the predictor's complement.
std::vector<uint8_t> reference_adpcm(const std::vector<uint8_t>& input)
{
    static const int steps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,   41,   45,  50,
                                  55,  60,  66,  73,  80,  88,  97,  107, 118, 130,  143,  157, 173,
                                  190, 209, 230, 253, 279, 307, 337, 371, 408, 449,  494,  544, 598,
                                  658, 724, 796, 875, 963, 1060, 1166, 1282, 1411, 1552};
    int predictor = 0, index = 0;
    std::vector<uint8_t> out;
    for (uint8_t byte : input)
        for (int code : {byte & 15, byte >> 4}) {
            int diff = ((code & 7) + 1) * steps[index] / 8;
            index += (code & 7) < 4 ? -1 : 2 * ((code & 7) - 3);
            index = std::clamp(index, 0, 48);
            predictor = std::clamp(predictor + ((code & 8) ? -diff : diff), -128, 127);
            out.push_back(uint8_t(~predictor));
        }
    return out;
}

std::vector<uint8_t> stored(uint32_t offset, uint32_t length)
{
    return {fake_xms.block.begin() + offset, fake_xms.block.begin() + offset + length};
}

class Loading : public MelvarTest {
protected:
    void SetUp() override
    {
        MelvarTest::SetUp();
        fake_xms = FakeXms{};
    }
};

TEST_F(Loading, SamplesLieBackToBackAtEvenOffsets)
{
    const std::vector<TestRecord> records = {
        {0, "one byte", 8000, pattern_bytes(1, 1)},
        {1, "adpcm 3", 8000, pattern_bytes(3, 2)},
        {2, "empty", 8000, {}},
        {0, "full step", 8000, pattern_bytes(32768, 3)},
        {2, "step and one", 8000, pattern_bytes(32769, 4)},
        {1, "adpcm step", 8000, pattern_bytes(16384, 5)},
        {3, "adpcm step+1", 8000, pattern_bytes(16385, 6)},
        {1, "adpcm 3 again", 8000, pattern_bytes(3, 2)},
    };
    write_file("set.roz", pack_bytes("", records));
    const RunResult run = run_melvar({"-b", "set"});
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const uint32_t offsets[] = {0, 2, 8, 8, 32776, 65546, 98314, 131084};
    const uint32_t lengths[] = {1, 6, 0, 32768, 32769, 32768, 32770, 6};
    ASSERT_EQ(program.sample_count, 8);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(program.sample_offset_table[i], offsets[i]) << i;
        EXPECT_EQ(program.sample_length_table[i], lengths[i]) << i;
        const std::vector<uint8_t>& data = records[i].data;
        const std::vector<uint8_t> expected = records[i].format & 1 ? reference_adpcm(data) : data;
        EXPECT_EQ(stored(offsets[i], lengths[i]), expected) << records[i].source_name;
    }
    EXPECT_EQ(program.store_used, 131090u);

    // One move per load step: a full step is 32768 bytes, the last one what is left, padded
    // to even; the empty sample moves nothing.
    const std::vector<std::pair<uint32_t, uint32_t>> expected_moves = {
        {2, 0},          {6, 2},          {32768, 8},      {32768, 32776}, {2, 65544},
        {32768, 65546},  {32768, 98314},  {2, 131082},     {6, 131084}};
    ASSERT_EQ(fake_xms.moves.size(), expected_moves.size());
    for (size_t i = 0; i < expected_moves.size(); ++i) {
        EXPECT_EQ(fake_xms.moves[i].length, expected_moves[i].first) << i;
        EXPECT_EQ(fake_xms.moves[i].emb_offset, expected_moves[i].second) << i;
    }
    // The whole largest block is taken once and freed once.
    EXPECT_EQ(fake_xms.allocations, std::vector<uint16_t>{1024});
    EXPECT_EQ(fake_xms.frees, std::vector<uint16_t>{fake_handle});
}

TEST_F(Loading, FullSampleLeavesTheStoreWithWholeSamplesOnly)
{
    fake_xms.largest_free_kb = 1;
    write_file("p.roz", pack_bytes("", {{0, "a", 8000, pattern_bytes(1000, 1)},
                                        {1, "b", 8000, pattern_bytes(13, 2)},
                                        {0, "c", 8000, pattern_bytes(2, 3)}}));
    const RunResult run = run_melvar({"-b", "p"});
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(fake_xms.moves.size(), 1u);  // nothing of "b" was moved
    EXPECT_EQ(program.store_used, 1000u);
    EXPECT_EQ(fake_xms.frees, std::vector<uint16_t>{fake_handle});
}

TEST_F(Loading, RefusedAllocationEndsTheRunBeforeAnyMove)
{
    fake_xms.refuse_allocation = true;
    write_file("p.roz", pack_bytes("", {{0, "a", 8000, pattern_bytes(10, 1)}}));
    const RunResult run = run_melvar({"-s", "p"});
    EXPECT_EQ(run.output, std::string(banner) +
                              "\x82" "d\x82l\x82" "a\x82\xaa\x8am\x95\xdb\x82\xc5\x82\xab\x82\xdc"
                              "\x82\xb9\x82\xf1.\n");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(fake_xms.moves.empty());
    EXPECT_TRUE(fake_xms.frees.empty());  // no handle, nothing to free
    EXPECT_FALSE(program.sample_store_held);
}

TEST_F(Loading, ListingAloneNeverCallsTheDriver)
{
    write_file("p.roz", pack_bytes("", {{1, "a", 8000, pattern_bytes(100, 1)}}));
    const RunResult run = run_melvar({"-x", "p"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(fake_xms.calls, 0);
}

TEST_F(Loading, RecordsBeyondTheTablesAreNotLoaded)
{
    std::vector<TestRecord> records;
    for (int i = 0; i < 260; ++i)
        records.push_back({0, "s", uint16_t(4000 + i), pattern_bytes(2, uint32_t(i))});
    write_file("p.roz", pack_bytes("", records));
    const RunResult run = run_melvar({"-b", "p"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(fake_xms.moves.size(), 256u);
    EXPECT_EQ(program.sample_rate_table[255], 4255);
    EXPECT_EQ(stored(510, 2), records[255].data);
}

} // namespace
} // namespace inspector_test
