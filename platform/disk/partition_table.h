// The PC-98 hard disk's partition table: sector 1 holds up to 16 entries of 32 bytes (type
// bytes mid and sid, where the IPL is, where the partition starts and ends as cylinder, head
// and sector, each counted from 0, and a 16-byte name).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/disk/container.h"

namespace pc98::disk {

struct Partition {
    int index;              // the entry's place in the table, from 0
    uint8_t mid, sid;
    std::string name;       // as stored, trailing spaces cut (Shift-JIS)
    uint64_t first_byte;    // on the disk
    uint64_t byte_count;
    bool is_dos() const { return (mid & 0x70) == 0x20; }
    bool bootable() const { return mid & 0x80; }
    bool active() const { return sid & 0x80; }
};

// `disk` is the whole disk; throws DiskError for an entry that lies outside the geometry or
// past the end of the disk, or for two that overlap.
std::vector<Partition> read_partition_table(const Container& container, std::span<const uint8_t> file);

// The bytes of one entry, for the images pc98disk makes.
void write_partition_entry(std::span<uint8_t> entry, uint8_t mid, uint8_t sid, uint32_t first_cylinder,
                           uint32_t last_cylinder, const std::string& name);

} // namespace pc98::disk
