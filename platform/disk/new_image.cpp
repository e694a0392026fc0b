#include "platform/disk/new_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <unistd.h>

#include "platform/disk/bytes.h"
#include "platform/disk/disk_error.h"
#include "platform/disk/fat/format.h"
#include "platform/disk/partition_table.h"
#include "platform/disk/write_at.h"

namespace pc98::disk {
namespace {

constexpr Geometry floppy_2hd{77, 2, 8, 1024};
constexpr uint32_t disk_heads = 8, disk_sectors = 17, disk_sector_size = 512;

std::vector<uint8_t> formatted_floppy()
{
    const uint64_t size = floppy_2hd.bytes();
    std::vector<uint8_t> sectors(size, 0xE5);
    const SectorMap map = SectorMap::contiguous(0, size);
    VolumeBytes volume(sectors, map, 0, size);
    format_fat(volume, {1024, 1232, 192, 0xFE, 8, 2, 0, 0x00});
    return sectors;
}

std::vector<uint8_t> fdi_header(uint32_t type, uint64_t data, const Geometry& g)
{
    std::vector<uint8_t> header(4096, 0);
    const uint32_t fields[] = {0, type, 4096, uint32_t(data), g.sector_size, g.sectors, g.heads, g.cylinders};
    for (size_t i = 0; i < 8; ++i)
        put32(header, i * 4, fields[i]);
    return header;
}

std::vector<uint8_t> d88_of(const std::vector<uint8_t>& sectors)
{
    const Geometry& g = floppy_2hd;
    const uint32_t tracks = g.cylinders * g.heads, track_bytes = g.sectors * (16 + g.sector_size);
    std::vector<uint8_t> image(0x2B0 + uint64_t(tracks) * track_bytes, 0);
    image[0x1B] = 0x20;  // 2HD
    put32(image, 0x1C, uint32_t(image.size()));
    size_t at = 0x2B0;
    for (uint32_t t = 0; t < tracks; ++t) {
        put32(image, 0x20 + t * 4, uint32_t(at));
        for (uint32_t s = 0; s < g.sectors; ++s) {
            image[at] = uint8_t(t / g.heads);
            image[at + 1] = uint8_t(t % g.heads);
            image[at + 2] = uint8_t(s + 1);
            image[at + 3] = 3;  // 128 << 3 = 1024 bytes
            put16(image, at + 4, g.sectors);
            put16(image, at + 14, g.sector_size);
            std::memcpy(&image[at + 16], &sectors[(uint64_t(t) * g.sectors + s) * g.sector_size], g.sector_size);
            at += 16 + g.sector_size;
        }
    }
    return image;
}

std::vector<uint8_t> partitioned_disk(uint32_t megabytes, Geometry& g)
{
    if (megabytes < 5 || megabytes > 2000)
        throw DiskError("a hard disk image is made of 5 to 2000 MB");
    const uint64_t cylinder = uint64_t(disk_heads) * disk_sectors * disk_sector_size;
    g = {uint32_t((uint64_t(megabytes) * 1024 * 1024 + cylinder - 1) / cylinder), disk_heads, disk_sectors,
         disk_sector_size};
    std::vector<uint8_t> disk(g.bytes(), 0);
    // The IPL: a loop, with the marks of a disk that holds a partition table.
    disk[0] = 0xEB;
    disk[1] = 0xFE;
    std::memcpy(&disk[4], "IPL1", 4);
    disk[0x1FE] = 0x55;
    disk[0x1FF] = 0xAA;
    write_partition_entry(std::span(disk).subspan(disk_sector_size, 32), 0xA0, 0xA1, 1, g.cylinders - 1, "MS-DOS");
    const uint64_t volume_bytes = (g.cylinders - 1) * cylinder;
    const uint32_t logical = volume_bytes <= 32ull << 20 ? 512 : volume_bytes <= 64ull << 20 ? 1024 : 2048;
    const SectorMap map = SectorMap::contiguous(0, disk.size());
    VolumeBytes volume(disk, map, cylinder, volume_bytes);
    format_fat(volume, {logical, uint32_t(volume_bytes / logical), 512, 0xF8, disk_sectors, disk_heads,
                        uint32_t(cylinder / disk_sector_size), 0x80});
    return disk;
}

} // namespace

std::optional<ImageKind> image_kind_of(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "fdi") return ImageKind::fdi;
    if (lower == "hdm") return ImageKind::hdm;
    if (lower == "d88") return ImageKind::d88;
    if (lower == "hdi") return ImageKind::hdi;
    if (lower == "nhd") return ImageKind::nhd;
    return std::nullopt;
}

bool is_hard_disk(ImageKind kind) { return kind == ImageKind::hdi || kind == ImageKind::nhd; }

std::vector<uint8_t> make_image(ImageKind kind, uint32_t megabytes)
{
    if (!is_hard_disk(kind)) {
        std::vector<uint8_t> sectors = formatted_floppy();
        if (kind == ImageKind::hdm)
            return sectors;
        if (kind == ImageKind::d88)
            return d88_of(sectors);
        std::vector<uint8_t> image = fdi_header(0x90, sectors.size(), floppy_2hd);
        image.insert(image.end(), sectors.begin(), sectors.end());
        return image;
    }
    Geometry g;
    std::vector<uint8_t> disk = partitioned_disk(megabytes, g);
    std::vector<uint8_t> image;
    if (kind == ImageKind::hdi) {
        image = fdi_header(0, disk.size(), g);
    } else {
        image.assign(512, 0);
        std::memcpy(image.data(), "T98HDDIMAGE.R0", 15);
        put32(image, 0x110, 512);
        put32(image, 0x114, g.cylinders);
        put16(image, 0x118, g.heads);
        put16(image, 0x11A, g.sectors);
        put16(image, 0x11C, g.sector_size);
    }
    image.insert(image.end(), disk.begin(), disk.end());
    return image;
}

namespace {

// The image's blocks of zeros stay holes, which read as zeros and take no room (a hard disk
// image is mostly empty), where the file system has them.
void write_sparse(int out, std::span<const uint8_t> bytes)
{
    if (!write_leaving_holes(out, bytes, 0) || ftruncate(out, off_t(bytes.size())) != 0)
        throw DiskError(std::string("cannot write: ") + std::strerror(errno));
}

} // namespace

void create_image_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        throw DiskError(host_failure(path, "cannot create"));
    try {
        write_sparse(out, bytes);
    } catch (const DiskError& error) {
        ::close(out);
        unlink(path.c_str());
        throw DiskError(path + ": " + error.what());
    }
    if (::close(out) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(path.c_str());
        throw DiskError(path + ": cannot write: " + reason);
    }
}

} // namespace pc98::disk
