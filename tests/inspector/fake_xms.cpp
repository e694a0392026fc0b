#include "fake_xms.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/real_mode.h"
#include "xms/xms.h"

namespace inspector_test {
FakeXms fake_xms;
}

namespace xms {

using inspector_test::fake_handle;
using inspector_test::fake_xms;

uint16_t xms_present()
{
    ++fake_xms.calls;
    return fake_xms.present ? driver_installed : 0;
}

void xms_get_entry() { ++fake_xms.calls; }

uint16_t xms_query_free()
{
    ++fake_xms.calls;
    return fake_xms.largest_free_kb;
}

uint16_t xms_alloc(uint16_t size_kb)
{
    ++fake_xms.calls;
    fake_xms.allocations.push_back(size_kb);
    if (fake_xms.refuse_allocation || size_kb > fake_xms.largest_free_kb)
        return 0;
    fake_xms.block.assign(size_t(size_kb) * 1024, 0xEE);
    return fake_handle;
}

uint16_t xms_free(uint16_t handle)
{
    ++fake_xms.calls;
    fake_xms.frees.push_back(handle);
    return 1;
}

uint16_t xms_move(const XmsMoveBlock& move)
{
    ++fake_xms.calls;
    // The loader only moves conventional memory into the block.
    EXPECT_EQ(move.source_handle, 0);
    EXPECT_EQ(move.dest_handle, fake_handle);
    EXPECT_EQ(move.length % 2, 0u) << "XMS moves must be even";
    if (move.dest_offset + uint64_t(move.length) > fake_xms.block.size()) {
        ADD_FAILURE() << "move past the block's end";
        return 0;
    }
    const uint16_t segment = uint16_t(move.source_offset >> 16);
    const uint16_t offset = uint16_t(move.source_offset);
    const uint8_t* source = pc98::conventional_memory(segment, offset + move.length);
    std::memcpy(fake_xms.block.data() + move.dest_offset, source + offset, move.length);
    fake_xms.moves.push_back({move.length, move.dest_offset});
    return 1;
}

uint16_t xms_move_from_emb(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t)
{
    ADD_FAILURE() << "the loader never moves out of the block";
    return 0;
}

uint16_t xms_move_to_emb(uint16_t handle, uint16_t length_low, uint16_t length_high,
                         uint16_t source_offset, uint16_t source_segment, uint16_t emb_offset_low,
                         uint16_t emb_offset_high)
{
    XmsMoveBlock move{};
    move.length = uint32_t(length_high) << 16 | length_low;
    move.source_handle = 0;
    move.source_offset = uint32_t(source_segment) << 16 | source_offset;
    move.dest_handle = handle;
    move.dest_offset = uint32_t(emb_offset_high) << 16 | emb_offset_low;
    return xms_move(move);
}

} // namespace xms
