// Raw images: the sectors alone, told by size (the PC-98's 1 MB 2HD floppy, HDM, and the
// 1.44 MB, 1.2 MB and 640/720 KB ones), or any size that starts with a FAT boot sector.
#include <array>

#include "platform/disk/bytes.h"
#include "platform/disk/container.h"

namespace pc98::disk {
namespace {

struct RawSize {
    uint64_t bytes;
    Geometry geometry;
};

constexpr std::array<RawSize, 5> floppy_sizes{{
    {1261568, {77, 2, 8, 1024}},   // 2HD, 1 MB
    {1474560, {80, 2, 18, 512}},   // 1.44 MB
    {1228800, {80, 2, 15, 512}},   // 2HC, 1.2 MB
    {737280, {80, 2, 9, 512}},     // 2DD, 720 KB
    {655360, {80, 2, 8, 512}},     // 2DD, 640 KB
}};

// A boot sector's sector size and media byte, as a FAT volume of any size has them.
bool starts_with_fat_volume(ContainerBytes file, uint32_t& sector_size)
{
    if (file.size() < 512)
        return false;
    sector_size = le16(file, 11);
    const uint8_t media = file[21];
    return (sector_size == 256 || sector_size == 512 || sector_size == 1024 || sector_size == 2048) &&
           media >= 0xF0 && file.size() % sector_size == 0 && file[13] != 0 && le16(file, 14) != 0;
}

} // namespace

std::optional<Container> read_raw(ContainerBytes file)
{
    for (const RawSize& size : floppy_sizes)
        if (file.size() == size.bytes)
            return Container{size.bytes == 1261568 ? "HDM" : "raw", Medium::floppy, size.geometry,
                             SectorMap::contiguous(0, size.bytes), false};
    uint32_t sector_size = 0;
    if (starts_with_fat_volume(file, sector_size)) {
        const Geometry g{uint32_t(file.size() / sector_size), 1, 1, sector_size};
        return Container{"raw", Medium::floppy, g, SectorMap::contiguous(0, file.size()), false};
    }
    return std::nullopt;
}

} // namespace pc98::disk
