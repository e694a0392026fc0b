// An empty FAT12 or FAT16 file system written onto a volume: boot sector, FATs, root folder.
#pragma once
#include <cstdint>

#include "platform/disk/fat/volume_bytes.h"

namespace pc98::disk {

struct FormatChoice {
    uint32_t sector_size;         // logical
    uint32_t total_sectors;       // logical
    uint32_t root_entries;
    uint8_t media;
    uint32_t sectors_per_track;   // physical, for the parameter block
    uint32_t heads;
    uint32_t hidden_sectors;      // physical sectors before the volume
    uint8_t drive_number;         // 00h floppy, 80h hard disk
};

// Chooses the smallest cluster that keeps the FAT16 limit and writes the file system.
void format_fat(VolumeBytes& volume, const FormatChoice& choice);

} // namespace pc98::disk
