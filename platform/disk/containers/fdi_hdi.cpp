// FDI and HDI: a 32-byte header of eight little-endian double words at the start of a header
// (usually 4096 bytes), then the sectors in order. The two share the layout; the first field
// after the zero is the drive type, nonzero for floppies (10h 640 KB, 30h 1.44 MB, 90h 1 MB).
#include "platform/disk/bytes.h"
#include "platform/disk/container.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

enum Field { zero = 0, drive_type = 4, header_size = 8, data_size = 12, sector_size = 16, sectors = 20,
             heads = 24, cylinders = 28 };

bool looks_like_fdi_header(ContainerBytes file)
{
    if (file.size() < 32 || le32(file, zero) != 0)
        return false;
    const uint64_t header = le32(file, header_size), data = le32(file, data_size);
    return header >= 32 && header + data == file.size() && data > 0;
}

bool is_floppy(const Geometry& g, uint32_t type)
{
    return type != 0 && g.cylinders <= 86 && g.heads <= 2;
}

} // namespace

std::optional<Container> read_fdi_or_hdi(ContainerBytes file)
{
    if (!looks_like_fdi_header(file))
        return std::nullopt;
    Geometry g{le32(file, cylinders), le32(file, heads), le32(file, sectors), le32(file, sector_size)};
    const uint32_t type = le32(file, drive_type);
    const bool floppy = is_floppy(g, type);
    const char* format = floppy ? "FDI" : "HDI";
    check_geometry(g, format);
    const uint64_t data = le32(file, data_size);
    const uint64_t geometry_bytes = g.bytes();
    if (geometry_bytes > data)
        throw DiskError(std::string(format) + " header's geometry needs " + std::to_string(geometry_bytes) +
                        " bytes of sectors, the image holds " + std::to_string(data));
    return Container{format, floppy ? Medium::floppy : Medium::hard_disk, g,
                     SectorMap::contiguous(le32(file, header_size), geometry_bytes), false};
}

} // namespace pc98::disk
