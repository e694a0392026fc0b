#include "platform/disk/fat/format.h"

#include <cstring>
#include <vector>

#include "platform/disk/bytes.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

struct Sizes {
    uint32_t sectors_per_cluster, sectors_per_fat;
    int fat_bits;
};

Sizes choose_sizes(const FormatChoice& c)
{
    const uint32_t root_sectors = (c.root_entries * 32 + c.sector_size - 1) / c.sector_size;
    for (uint32_t per_cluster = 1; per_cluster <= 128; per_cluster *= 2) {
        // The FAT's size depends on the clusters it leaves: settle it by going round.
        uint32_t per_fat = 1;
        for (int round = 0; round < 8; ++round) {
            const uint32_t data = c.total_sectors - 1 - 2 * per_fat - root_sectors;
            const uint32_t clusters = data / per_cluster;
            const int bits = clusters < 4085 ? 12 : 16;
            per_fat = uint32_t(((uint64_t(clusters) + 2) * bits / 8 + 1 + c.sector_size - 1) / c.sector_size);
        }
        const uint32_t clusters = (c.total_sectors - 1 - 2 * per_fat - root_sectors) / per_cluster;
        if (clusters < 65525)
            return {per_cluster, per_fat, clusters < 4085 ? 12 : 16};
    }
    throw DiskError("the volume is too large for FAT16");
}

} // namespace

void format_fat(VolumeBytes& volume, const FormatChoice& c)
{
    const Sizes s = choose_sizes(c);
    std::vector<uint8_t> boot(c.sector_size < 512 ? 512 : c.sector_size, 0);
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memcpy(&boot[3], "PC98DISK", 8);
    put16(boot, 0x0B, c.sector_size);
    boot[0x0D] = uint8_t(s.sectors_per_cluster);
    put16(boot, 0x0E, 1);
    boot[0x10] = 2;
    put16(boot, 0x11, c.root_entries);
    put16(boot, 0x13, c.total_sectors <= 0xFFFF ? c.total_sectors : 0);
    boot[0x15] = c.media;
    put16(boot, 0x16, s.sectors_per_fat);
    put16(boot, 0x18, c.sectors_per_track);
    put16(boot, 0x1A, c.heads);
    put32(boot, 0x1C, c.hidden_sectors);
    put32(boot, 0x20, c.total_sectors > 0xFFFF ? c.total_sectors : 0);
    boot[0x24] = c.drive_number;
    boot[0x26] = 0x29;
    put32(boot, 0x27, 0x19800000 ^ c.total_sectors);
    std::memcpy(&boot[0x2B], "NO NAME    ", 11);
    std::memcpy(&boot[0x36], s.fat_bits == 12 ? "FAT12   " : "FAT16   ", 8);
    boot[0x3E] = 0xEB;   // a boot code that stays where it is
    boot[0x3F] = 0xFE;
    boot[510] = 0x55;
    boot[511] = 0xAA;
    const uint32_t root_sectors = (c.root_entries * 32 + c.sector_size - 1) / c.sector_size;
    const uint32_t system_sectors = 1 + 2 * s.sectors_per_fat + root_sectors;
    volume.write(0, std::vector<uint8_t>(uint64_t(system_sectors) * c.sector_size, 0));
    volume.write(0, boot);
    std::vector<uint8_t> fat(uint64_t(s.sectors_per_fat) * c.sector_size, 0);
    fat[0] = c.media;
    fat[1] = 0xFF;
    fat[2] = 0xFF;
    if (s.fat_bits == 16)
        fat[3] = 0xFF;
    for (uint32_t copy = 0; copy < 2; ++copy)
        volume.write(uint64_t(1 + copy * s.sectors_per_fat) * c.sector_size, fat);
}

} // namespace pc98::disk
