#include "platform/machine/memory/address_space.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace pc98 {

namespace {

uint8_t* map_zero_pages()
{
    void* ram = mmap(nullptr, AddressSpace::size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (ram == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(ram);
}

} // namespace

void AddressSpace::Unmap::operator()(uint8_t* ram) const { munmap(ram, size); }

AddressSpace::AddressSpace() : ram_(map_zero_pages()), page_device_(size / page_size, ram_page) {}

void AddressSpace::map(uint32_t first, uint32_t last, Read read, Write write, ReadBlock read_block,
                       WriteBlock write_block)
{
    assert(first % page_size == 0 && (last + 1) % page_size == 0 && last < size);
    devices_.push_back({std::move(read), std::move(write), std::move(read_block), std::move(write_block)});
    for (uint32_t page = first / page_size; page <= last / page_size; ++page)
        page_device_[page] = int8_t(devices_.size() - 1);
}

uint8_t AddressSpace::read8(uint32_t linear)
{
    linear %= size;
    int8_t device = page_device_[linear / page_size];
    return device == ram_page ? ram_.get()[linear] : devices_[device].read(linear);
}

void AddressSpace::write8(uint32_t linear, uint8_t value)
{
    linear %= size;
    int8_t device = page_device_[linear / page_size];
    if (device == ram_page)
        ram_.get()[linear] = value;
    else
        devices_[device].write(linear, value);
}

// From `linear` to the end of the run of pages that the same device answers (RAM included),
// which a block face takes whole: a device's window is contiguous behind its pages.
uint32_t AddressSpace::run_length(uint32_t linear) const
{
    const int8_t device = page_device_[linear / page_size];
    uint32_t page = linear / page_size + 1;
    while (page < size / page_size && page_device_[page] == device)
        ++page;
    return page * page_size - linear;
}

void AddressSpace::copy_out(uint32_t linear, uint8_t* destination, uint32_t length)
{
    while (length > 0) {
        linear %= size;
        int8_t device = page_device_[linear / page_size];
        uint32_t chunk = std::min(length, run_length(linear));
        if (device == ram_page)
            std::memcpy(destination, &ram_.get()[linear], chunk);
        else if (devices_[device].read_block)
            devices_[device].read_block(linear, destination, chunk);
        else
            for (uint32_t i = 0; i < chunk; ++i)
                destination[i] = devices_[device].read(linear + i);
        linear += chunk;
        destination += chunk;
        length -= chunk;
    }
}

void AddressSpace::copy_in(uint32_t linear, const uint8_t* source, uint32_t length)
{
    while (length > 0) {
        linear %= size;
        int8_t device = page_device_[linear / page_size];
        uint32_t chunk = std::min(length, run_length(linear));
        if (device == ram_page)
            std::memcpy(&ram_.get()[linear], source, chunk);
        else if (devices_[device].write_block)
            devices_[device].write_block(linear, source, chunk);
        else
            for (uint32_t i = 0; i < chunk; ++i)
                devices_[device].write(linear + i, source[i]);
        linear += chunk;
        source += chunk;
        length -= chunk;
    }
}

uint8_t* AddressSpace::conventional(uint32_t linear, uint32_t length)
{
    if (linear > conventional_end || length > conventional_end - linear)
        return nullptr;
    for (uint32_t page = linear / page_size; length > 0 && page <= (linear + length - 1) / page_size; ++page)
        if (page_device_[page] != ram_page)
            return nullptr;
    return &ram_.get()[linear];
}

} // namespace pc98
