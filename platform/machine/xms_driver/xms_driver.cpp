#include "platform/machine/xms_driver/xms_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc98 {
namespace {

// The move structure, read field by field from the caller's 16 bytes.
struct MoveRequest {
    uint32_t length;
    uint16_t source_handle;
    uint32_t source_offset;
    uint16_t dest_handle;
    uint32_t dest_offset;
};

MoveRequest read_move_request(const void* data)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    auto u16 = [p](int at) { return uint16_t(p[at] | p[at + 1] << 8); };
    auto u32 = [&](int at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    return {u32(0), u16(4), u32(6), u16(10), u32(12)};
}

void succeed(Registers& registers) { registers.ax = 1; }

void fail(Registers& registers, uint8_t error)
{
    registers.ax = 0;
    registers.bx = uint16_t((registers.bx & 0xFF00) | error);
}

// Handle 0 addresses real-mode memory: segment in the high word, offset in the low word.
uint32_t real_mode_linear(uint32_t segment_offset)
{
    return linear_address(uint16_t(segment_offset >> 16), uint16_t(segment_offset));
}

} // namespace

XmsDriver::XmsDriver(uint32_t capacity_kb, AddressSpace& conventional_side)
    : memory_(capacity_kb), real_mode_(conventional_side)
{
}

void XmsDriver::multiplex(Registers& registers) const
{
    if (registers.ax == 0x4300)
        registers.set_al(0x80);
    else if (registers.ax == 0x4310) {
        registers.es = entry.segment;
        registers.bx = entry.offset;
    }
}

void XmsDriver::control(Registers& registers)
{
    switch (registers.ah()) {
    case 0x08: return query_free(registers);
    case 0x09: return allocate(registers);
    case 0x0A: return release(registers);
    case 0x0B: return move(registers);
    default: return fail(registers, xms_error::not_implemented);
    }
}

void XmsDriver::query_free(Registers& registers) const
{
    // Sizes above 64 MB cannot be told through 16-bit registers.
    registers.ax = uint16_t(std::min<uint32_t>(memory_.largest_free_kb(), 0xFFFF));
    registers.dx = uint16_t(std::min<uint32_t>(memory_.free_kb(), 0xFFFF));
    registers.set_bl(0);
}

void XmsDriver::allocate(Registers& registers)
{
    auto allocation = memory_.allocate(registers.dx);
    if (allocation.error == ExtendedMemory::AllocError::no_memory)
        return fail(registers, xms_error::all_memory_allocated);
    if (allocation.error == ExtendedMemory::AllocError::no_handles)
        return fail(registers, xms_error::no_handles);
    registers.dx = allocation.handle;
    succeed(registers);
}

void XmsDriver::release(Registers& registers)
{
    if (!memory_.release(registers.dx))
        return fail(registers, xms_error::invalid_handle);
    succeed(registers);
}

// Every part of the request is checked before a byte moves: a refused move touches nothing.
void XmsDriver::move(Registers& registers)
{
    if (!registers.ds_si_data)
        return fail(registers, xms_error::invalid_length);
    MoveRequest request = read_move_request(registers.ds_si_data);
    if (request.length % 2 != 0)
        return fail(registers, xms_error::invalid_length);

    // A range is in bounds when it lies wholly inside the block, or below 1 MB for handle 0.
    auto in_bounds = [&](uint16_t handle, uint32_t offset) {
        uint64_t end = handle == 0 ? uint64_t(real_mode_linear(offset)) + request.length
                                   : uint64_t(offset) + request.length;
        uint64_t limit = handle == 0 ? AddressSpace::size : memory_.size_bytes(handle);
        return end <= limit;
    };
    if (request.source_handle != 0 && !memory_.valid(request.source_handle))
        return fail(registers, xms_error::invalid_source_handle);
    if (!in_bounds(request.source_handle, request.source_offset))
        return fail(registers, xms_error::invalid_source_offset);
    if (request.dest_handle != 0 && !memory_.valid(request.dest_handle))
        return fail(registers, xms_error::invalid_dest_handle);
    if (!in_bounds(request.dest_handle, request.dest_offset))
        return fail(registers, xms_error::invalid_dest_offset);

    // Between a block and plain conventional memory the two sides cannot overlap: move directly.
    if (request.source_handle == 0 && request.dest_handle != 0) {
        if (const uint8_t* from = real_mode_.conventional(real_mode_linear(request.source_offset), request.length)) {
            memory_.write(request.dest_handle, request.dest_offset, from, request.length);
            return succeed(registers);
        }
    }
    if (request.dest_handle == 0 && request.source_handle != 0) {
        if (uint8_t* to = real_mode_.conventional(real_mode_linear(request.dest_offset), request.length)) {
            memory_.read(request.source_handle, request.source_offset, to, request.length);
            return succeed(registers);
        }
    }
    std::vector<uint8_t> bytes(request.length);
    if (request.source_handle == 0)
        real_mode_.copy_out(real_mode_linear(request.source_offset), bytes.data(), request.length);
    else
        memory_.read(request.source_handle, request.source_offset, bytes.data(), request.length);
    if (request.dest_handle == 0)
        real_mode_.copy_in(real_mode_linear(request.dest_offset), bytes.data(), request.length);
    else
        memory_.write(request.dest_handle, request.dest_offset, bytes.data(), request.length);
    succeed(registers);
}

} // namespace pc98
