#include "platform/disk/container.h"

#include "platform/disk/disk_error.h"

namespace pc98::disk {

Container identify_container(ContainerBytes file)
{
    for (auto reader : {read_nfd, read_nhd, read_d88, read_fdi_or_hdi, read_thd, read_raw})
        if (auto container = reader(file))
            return std::move(*container);
    throw DiskError("not a disk image of a known format (FDI, HDI, NHD, THD, D88, NFD, or a raw image "
                    "of a floppy or a FAT volume)");
}

void check_geometry(const Geometry& geometry, const char* format)
{
    const auto& g = geometry;
    const bool size_ok = g.sector_size == 128 || g.sector_size == 256 || g.sector_size == 512 ||
                         g.sector_size == 1024 || g.sector_size == 2048;
    if (!size_ok || g.cylinders == 0 || g.heads == 0 || g.heads > 255 || g.sectors == 0 || g.sectors > 255 ||
        g.cylinders > 65535)
        throw DiskError(std::string(format) + " header gives an impossible geometry (" +
                        std::to_string(g.cylinders) + " cylinders, " + std::to_string(g.heads) + " heads, " +
                        std::to_string(g.sectors) + " sectors of " + std::to_string(g.sector_size) + " bytes)");
}

} // namespace pc98::disk
