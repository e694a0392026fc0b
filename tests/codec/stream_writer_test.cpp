#include "codec/stream_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace codec {
namespace {

std::vector<uint8_t> written(const std::vector<uint8_t>& output, const StreamWriter& writer)
{
    return {output.begin(), output.begin() + writer.encoded_length()};
}

struct WriterFixture : ::testing::Test {
    std::vector<uint8_t> output = std::vector<uint8_t>(output_block_bytes, 0xCC);
    StreamWriter writer{output.data()};
    const uint8_t table[colour_table_size] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11, 12, 13, 14, 15,
                                              16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                              29, 30, 31};
};

TEST_F(WriterFixture, StreamOpensWithTheColourTable)
{
    writer.start_stream(table);
    EXPECT_EQ(writer.encoded_length(), 32u);
    EXPECT_EQ(written(output, writer), std::vector<uint8_t>(table, table + 32));
}

TEST_F(WriterFixture, NibblesShareBytesInTheOrderOfTheirCodes)
{
    writer.start_stream(table);
    writer.start_band();
    writer.put_byte(0xFB);  // twin_low, entry 5
    writer.put_nibble(5);
    writer.put_byte(0xF2);  // pair_raw 128 129
    writer.put_byte(0x80);
    writer.put_byte(0x81);
    writer.put_byte(0xF5);  // left_low, entry 9: into the high half of the byte after FB
    writer.put_nibble(9);
    writer.put_byte(0xFB);  // a third nibble takes a new byte again
    writer.put_nibble(3);
    writer.put_word(0x1234);
    const std::vector<uint8_t> expected = {0xFB, 0x95, 0xF2, 0x80, 0x81, 0xF5, 0xFB, 0x03, 0x34, 0x12};
    EXPECT_EQ(std::vector<uint8_t>(output.begin() + 32, output.begin() + writer.encoded_length()), expected);
}

TEST_F(WriterFixture, NibblesOfTwoBandsNeverShareAByte)
{
    writer.start_stream(table);
    writer.start_band();
    writer.put_byte(0xFB);
    writer.put_nibble(7);
    ASSERT_TRUE(writer.end_band());
    writer.start_band();
    writer.put_byte(0xFB);
    writer.put_nibble(2);
    ASSERT_TRUE(writer.end_band());
    const std::vector<uint8_t> expected = {0xFB, 0x07, 0xFF, 0xFB, 0x02, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(output.begin() + 32, output.begin() + writer.encoded_length()), expected);
}

// The limit counts the whole stream, band_end codes included: 65533 bytes pass, 65534 do not,
// whether the last byte is an item's or a band_end.
TEST_F(WriterFixture, LengthLimitIs65533Bytes)
{
    struct Case {
        uint32_t bytes_before;  // after the table, before the last step
        bool last_is_band_end;
        bool accepted;
    };
    const Case cases[] = {
        {65533 - 32 - 1, true, true},
        {65533 - 32, true, false},
        {65533 - 32 - 1, false, true},
        {65533 - 32, false, false},
    };
    for (const Case& c : cases) {
        StreamWriter w(output.data());
        w.start_stream(table);
        w.start_band();
        for (uint32_t i = 0; i < c.bytes_before; ++i) {
            w.put_byte(0x00);
            ASSERT_TRUE(w.end_item());
        }
        bool ok;
        if (c.last_is_band_end) {
            ok = w.end_band();
        } else {
            w.put_byte(0x00);
            ok = w.end_item();
        }
        EXPECT_EQ(ok, c.accepted) << c.bytes_before << " " << c.last_is_band_end;
        EXPECT_EQ(w.encoded_length(), c.bytes_before + 33);
    }
}

// An item of three bytes started just under the limit still lands inside the 64 KB block.
TEST_F(WriterFixture, LongestItemPastTheLimitStaysInTheBlock)
{
    std::vector<uint8_t> block(output_block_bytes + 1, 0xCC);
    StreamWriter w(block.data());
    w.start_stream(table);
    for (uint32_t i = 32; i < 65533; ++i)
        w.put_byte(0x11);
    ASSERT_TRUE(w.end_item());
    w.put_byte(0xF2);
    w.put_byte(0x80);
    w.put_byte(0x81);
    EXPECT_FALSE(w.end_item());
    EXPECT_EQ(block[65535], 0x81);
    w.put_byte(0xFF);  // a caller that writes on is not let out of the block
    EXPECT_EQ(block[65536], 0xCC);
}

} // namespace
} // namespace codec
