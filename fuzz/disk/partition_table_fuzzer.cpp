// Fuzzes the partition table: the input is a hard disk of 8 heads and 17 sectors of 512
// bytes (as many cylinders as it fills, the first two bytes choosing the cylinders the
// geometry claims); every partition it gives lies on the disk, apart from every other.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/disk/disk_error.h"
#include "platform/disk/partition_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::vector<uint8_t> disk(data + 2, data + size);
    pc98::disk::Container container{"fuzz", pc98::disk::Medium::hard_disk,
                                    {uint32_t(1 + (data[0] | data[1] << 8)), 8, 17, 512},
                                    pc98::disk::SectorMap::contiguous(0, disk.size()), false};
    try {
        const auto partitions = pc98::disk::read_partition_table(container, disk);
        for (size_t i = 0; i < partitions.size(); ++i) {
            const auto& p = partitions[i];
            if (p.byte_count == 0 || p.first_byte + p.byte_count > disk.size())
                std::abort();
            for (size_t j = 0; j < i; ++j)
                if (p.first_byte < partitions[j].first_byte + partitions[j].byte_count &&
                    partitions[j].first_byte < p.first_byte + p.byte_count)
                    std::abort();
        }
    } catch (const pc98::disk::DiskError&) {
    }
    return 0;
}
