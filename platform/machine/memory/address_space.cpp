#include "platform/machine/memory/address_space.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace pc98 {

AddressSpace::AddressSpace() : ram_(size, 0), page_device_(size / page_size, ram_page) {}

void AddressSpace::map(uint32_t first, uint32_t last, Read read, Write write)
{
    assert(first % page_size == 0 && (last + 1) % page_size == 0 && last < size);
    devices_.push_back({std::move(read), std::move(write)});
    for (uint32_t page = first / page_size; page <= last / page_size; ++page)
        page_device_[page] = int8_t(devices_.size() - 1);
}

uint8_t AddressSpace::read8(uint32_t linear)
{
    linear %= size;
    int8_t device = page_device_[linear / page_size];
    return device == ram_page ? ram_[linear] : devices_[device].read(linear);
}

void AddressSpace::write8(uint32_t linear, uint8_t value)
{
    linear %= size;
    int8_t device = page_device_[linear / page_size];
    if (device == ram_page)
        ram_[linear] = value;
    else
        devices_[device].write(linear, value);
}

void AddressSpace::copy_out(uint32_t linear, uint8_t* destination, uint32_t length)
{
    while (length > 0) {
        linear %= size;
        uint32_t chunk = std::min(length, page_size - linear % page_size);
        int8_t device = page_device_[linear / page_size];
        if (device == ram_page)
            std::memcpy(destination, &ram_[linear], chunk);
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
        uint32_t chunk = std::min(length, page_size - linear % page_size);
        int8_t device = page_device_[linear / page_size];
        if (device == ram_page)
            std::memcpy(&ram_[linear], source, chunk);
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
    return &ram_[linear];
}

} // namespace pc98
