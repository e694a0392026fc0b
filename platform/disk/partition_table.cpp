#include "platform/disk/partition_table.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace std::string_literals;

#include "platform/disk/bytes.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

constexpr size_t entry_size = 32, entries = 16;

struct Chs {
    uint32_t cylinder, head, sector;
};

uint64_t sector_number(const Chs& at, const Geometry& g, int index)
{
    if (at.head >= g.heads || at.sector >= g.sectors || at.cylinder >= g.cylinders)
        throw DiskError("partition " + std::to_string(index) + " lies outside the disk's geometry (cylinder " +
                        std::to_string(at.cylinder) + ", head " + std::to_string(at.head) + ", sector " +
                        std::to_string(at.sector) + ")");
    return (uint64_t(at.cylinder) * g.heads + at.head) * g.sectors + at.sector;
}

// The end names the last cylinder; a head and sector of 0 there mean the whole cylinder.
uint64_t end_sector(const Chs& last, const Geometry& g, int index)
{
    if (last.head == 0 && last.sector == 0)
        return sector_number(last, g, index) + uint64_t(g.heads) * g.sectors;
    return sector_number(last, g, index) + 1;
}

Partition read_entry(std::span<const uint8_t> entry, const Geometry& g, int index)
{
    const Chs first{le16(entry, 10), entry[9], entry[8]};
    const Chs last{le16(entry, 14), entry[13], entry[12]};
    const uint64_t start = sector_number(first, g, index), end = end_sector(last, g, index);
    if (end <= start)
        throw DiskError("partition " + std::to_string(index) + " ends before it starts");
    std::string name(reinterpret_cast<const char*>(entry.data() + 16), 16);
    name.erase(name.find_last_not_of(" \0"s) + 1);
    return {index, entry[0], entry[1], name, start * g.sector_size, (end - start) * g.sector_size};
}

} // namespace

std::vector<Partition> read_partition_table(const Container& container, std::span<const uint8_t> file)
{
    const Geometry& g = container.geometry;
    std::vector<uint8_t> table(entry_size * entries);
    const uint64_t at = g.sector_size;
    if (at + table.size() > container.sectors.size())
        throw DiskError("the disk is too small to hold a partition table");
    container.sectors.read(file, at, table);
    std::vector<Partition> partitions;
    for (size_t i = 0; i < entries; ++i) {
        const auto entry = std::span<const uint8_t>(table).subspan(i * entry_size, entry_size);
        if (entry[0] == 0 && entry[1] == 0)
            continue;
        Partition partition = read_entry(entry, g, int(i));
        if (partition.first_byte + partition.byte_count > container.sectors.size())
            throw DiskError("partition " + std::to_string(i) + " passes the end of the disk");
        for (const Partition& other : partitions)
            if (partition.first_byte < other.first_byte + other.byte_count &&
                other.first_byte < partition.first_byte + partition.byte_count)
                throw DiskError("partitions " + std::to_string(other.index) + " and " + std::to_string(i) +
                                " overlap");
        partitions.push_back(std::move(partition));
    }
    return partitions;
}

void write_partition_entry(std::span<uint8_t> entry, uint8_t mid, uint8_t sid, uint32_t first_cylinder,
                           uint32_t last_cylinder, const std::string& name)
{
    std::fill(entry.begin(), entry.end(), 0);
    entry[0] = mid;
    entry[1] = sid;
    put16(entry, 6, first_cylinder);   // the IPL: the partition's first sector
    put16(entry, 10, first_cylinder);
    put16(entry, 14, last_cylinder);
    std::memset(entry.data() + 16, ' ', 16);
    std::memcpy(entry.data() + 16, name.data(), std::min<size_t>(name.size(), 16));
}

} // namespace pc98::disk
