// The 1 MB real-mode address space: plain RAM everywhere, except where a device window is
// mapped (in 4 KB pages). Addresses wrap at 1 MB, as on a machine with the A20 gate off.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pc98 {

class AddressSpace {
public:
    static constexpr uint32_t size = 0x100000;
    static constexpr uint32_t conventional_end = 0xA0000;
    static constexpr uint32_t page_size = 0x1000;

    using Read = std::function<uint8_t(uint32_t linear)>;
    using Write = std::function<void(uint32_t linear, uint8_t value)>;
    // Optional block faces: the same effect as reading or writing the bytes one by one in
    // increasing order, for a run of bytes inside the device's pages.
    using ReadBlock = std::function<void(uint32_t linear, uint8_t* destination, uint32_t length)>;
    using WriteBlock = std::function<void(uint32_t linear, const uint8_t* source, uint32_t length)>;

    AddressSpace();

    // Hands the pages covering [first, last] to a device; both ends must be page bounds.
    void map(uint32_t first, uint32_t last, Read read, Write write, ReadBlock read_block = {},
             WriteBlock write_block = {});

    uint8_t read8(uint32_t linear);
    void write8(uint32_t linear, uint8_t value);

    // Byte by byte in increasing address order; plain RAM pages are copied in one piece.
    void copy_out(uint32_t linear, uint8_t* destination, uint32_t length);
    void copy_in(uint32_t linear, const uint8_t* source, uint32_t length);

    // Direct access to RAM that no device covers; nullptr when [linear, linear + length)
    // is not all plain conventional memory.
    uint8_t* conventional(uint32_t linear, uint32_t length);

private:
    struct Device {
        Read read;
        Write write;
        ReadBlock read_block;
        WriteBlock write_block;
    };
    static constexpr int8_t ram_page = -1;
    uint32_t run_length(uint32_t linear) const;
    // Zero pages mapped from the system, touched only where used: a program that uses little
    // of its megabyte costs little to start. (Not calloc: once a megabyte has been freed, the
    // allocator hands out heap memory and clears all of it.)
    struct Unmap {
        void operator()(uint8_t* ram) const;
    };
    std::unique_ptr<uint8_t, Unmap> ram_;
    std::vector<int8_t> page_device_;  // per page: index into devices_, or ram_page
    std::vector<Device> devices_;
};

} // namespace pc98
