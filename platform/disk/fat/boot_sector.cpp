#include "platform/disk/fat/boot_sector.h"

#include "platform/disk/bytes.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

bool is_power_of_two(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

FatLayout parameters_of(std::span<const uint8_t> boot)
{
    FatLayout f;
    f.sector_size = le16(boot, 0x0B);
    f.sectors_per_cluster = boot[0x0D];
    f.reserved_sectors = le16(boot, 0x0E);
    f.fat_count = boot[0x10];
    f.root_entries = le16(boot, 0x11);
    f.total_sectors = le16(boot, 0x13) ? le16(boot, 0x13) : le32(boot, 0x20);
    f.media = boot[0x15];
    f.sectors_per_fat = le16(boot, 0x16);
    if (boot[0x26] == 0x29) {
        std::string label(reinterpret_cast<const char*>(boot.data() + 0x2B), 11);
        label.erase(label.find_last_not_of(' ') + 1);
        f.label = label == "NO NAME" ? "" : label;
    }
    return f;
}

// The parameters of a 1 MB 2HD floppy: 1024-byte sectors, 8 a track, 77 cylinders, 2 heads.
FatLayout standard_2hd()
{
    FatLayout f;
    f.sector_size = 1024;
    f.sectors_per_cluster = 1;
    f.reserved_sectors = 1;
    f.fat_count = 2;
    f.root_entries = 192;
    f.total_sectors = 1232;
    f.media = 0xFE;
    f.sectors_per_fat = 2;
    return f;
}

bool usable(const FatLayout& f)
{
    const bool sector_ok = f.sector_size == 256 || f.sector_size == 512 || f.sector_size == 1024 ||
                           f.sector_size == 2048;
    return sector_ok && is_power_of_two(f.sectors_per_cluster) && f.reserved_sectors >= 1 && f.fat_count >= 1 &&
           f.fat_count <= 4 && f.root_entries >= 1 && f.sectors_per_fat >= 1 && f.total_sectors >= 1 &&
           f.media >= 0xF0;
}

void work_out(FatLayout& f, uint64_t volume_size)
{
    const std::string where = "the boot sector";
    const uint64_t root_sectors = (uint64_t(f.root_entries) * 32 + f.sector_size - 1) / f.sector_size;
    const uint64_t first_data = f.reserved_sectors + uint64_t(f.fat_count) * f.sectors_per_fat + root_sectors;
    if (first_data >= f.total_sectors)
        throw DiskError(where + " leaves no room for data: its FATs and root folder take " +
                        std::to_string(first_data) + " of its " + std::to_string(f.total_sectors) + " sectors");
    if (uint64_t(f.total_sectors) * f.sector_size > volume_size)
        throw DiskError(where + " gives a volume of " + std::to_string(uint64_t(f.total_sectors) * f.sector_size) +
                        " bytes, larger than the " + std::to_string(volume_size) + " the disk has for it");
    f.cluster_count = uint32_t((f.total_sectors - first_data) / f.sectors_per_cluster);
    if (f.cluster_count >= 65525)
        throw DiskError("the volume has " + std::to_string(f.cluster_count) +
                        " clusters: a FAT32 volume, which is not read here");
    f.fat_bits = f.cluster_count < 4085 ? 12 : 16;
    const uint64_t fat_needs = (uint64_t(f.cluster_count + 2) * f.fat_bits + 7) / 8;
    if (fat_needs > f.fat_bytes())
        throw DiskError(where + "'s FAT of " + std::to_string(f.fat_bytes()) + " bytes is too small for " +
                        std::to_string(f.cluster_count) + " clusters");
    f.cluster_bytes = f.sectors_per_cluster * f.sector_size;
    f.fat_offset = uint64_t(f.reserved_sectors) * f.sector_size;
    f.root_offset = f.fat_offset + uint64_t(f.fat_count) * f.fat_bytes();
    f.data_offset = first_data * f.sector_size;
}

} // namespace

FatLayout read_boot_sector(const VolumeBytes& volume)
{
    if (volume.size() < 512)
        throw DiskError("the volume is too small to hold a FAT file system");
    const auto boot = volume.read(0, 512);
    FatLayout f = parameters_of(boot);
    if (!usable(f)) {
        const FatLayout floppy = standard_2hd();
        if (volume.size() < uint64_t(floppy.total_sectors) * floppy.sector_size)
            throw DiskError("no FAT file system: the boot sector holds no usable parameter block");
        const auto fat_start = volume.read(floppy.sector_size, 3);
        if (fat_start[0] != 0xFE || fat_start[1] != 0xFF || fat_start[2] != 0xFF)
            throw DiskError("no FAT file system: the boot sector holds no usable parameter block");
        f = floppy;
    }
    work_out(f, volume.size());
    return f;
}

} // namespace pc98::disk
