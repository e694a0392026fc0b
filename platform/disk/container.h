// A disk image file as the disk it holds: its format, geometry and where each sector lies.
// Each format has one reader (containers/), which answers nothing for a file that is not of
// its format and throws DiskError for one that is but cannot be used.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/disk/sector_map.h"

namespace pc98::disk {

struct Geometry {
    uint32_t cylinders = 0;
    uint32_t heads = 0;
    uint32_t sectors = 0;       // per track
    uint32_t sector_size = 0;   // bytes

    constexpr uint64_t bytes() const { return uint64_t(cylinders) * heads * sectors * sector_size; }
};

enum class Medium { floppy, hard_disk };

struct Container {
    std::string format;         // "FDI", "HDI", "NHD", "THD", "D88", "NFD r0", "NFD r1", "raw"
    Medium medium = Medium::floppy;
    Geometry geometry;
    SectorMap sectors;
    bool write_protected = false;
};

using ContainerBytes = std::span<const uint8_t>;

std::optional<Container> read_fdi_or_hdi(ContainerBytes file);
std::optional<Container> read_nhd(ContainerBytes file);
std::optional<Container> read_thd(ContainerBytes file);
std::optional<Container> read_d88(ContainerBytes file);
std::optional<Container> read_nfd(ContainerBytes file);
std::optional<Container> read_raw(ContainerBytes file);

// Tries the formats with a signature first, then those told by their header's sums, then the
// raw sizes; throws DiskError when none fits.
Container identify_container(ContainerBytes file);

// Floppies number their sectors from 1, hard disks from 0: the checks the readers share.
void check_geometry(const Geometry& geometry, const char* format);

} // namespace pc98::disk
