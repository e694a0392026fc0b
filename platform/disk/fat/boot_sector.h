// The FAT volume's layout from the BIOS parameter block of its boot sector (offsets 0Bh-1Fh),
// with the logical sector sizes PC-98 disks use (256 to 2048 bytes). PC-98 floppies need not
// end their boot sector with 55h AAh; a 1 MB 2HD floppy of the first DOS versions has no
// parameter block at all and is known by its media byte, FEh, at the start of its FAT.
#pragma once
#include <cstdint>
#include <string>

#include "platform/disk/fat/volume_bytes.h"

namespace pc98::disk {

struct FatLayout {
    uint32_t sector_size = 0;
    uint32_t sectors_per_cluster = 0;
    uint32_t reserved_sectors = 0;
    uint32_t fat_count = 0;
    uint32_t root_entries = 0;
    uint32_t total_sectors = 0;
    uint32_t sectors_per_fat = 0;
    uint8_t media = 0;
    int fat_bits = 0;               // 12 or 16
    uint32_t cluster_count = 0;     // clusters 2 .. cluster_count + 1
    uint64_t fat_offset = 0, root_offset = 0, data_offset = 0;
    uint32_t cluster_bytes = 0;
    std::string label;              // the boot sector's, trailing spaces cut; may be empty

    uint64_t fat_bytes() const { return uint64_t(sectors_per_fat) * sector_size; }
    uint64_t cluster_offset(uint32_t cluster) const { return data_offset + uint64_t(cluster - 2) * cluster_bytes; }
};

// Throws DiskError when the boot sector gives no usable FAT12 or FAT16 volume, or one larger
// than the volume the container or partition table gives.
FatLayout read_boot_sector(const VolumeBytes& volume);

} // namespace pc98::disk
