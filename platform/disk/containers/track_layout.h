// What the track formats (D88, NFD) share: sectors found on each track in any order, laid out
// as the disk's sectors in the order of their numbers, track after track.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/disk/container.h"

namespace pc98::disk {

struct FoundSector {
    uint8_t cylinder, head, record, size_code;
    uint64_t file_offset;
    uint32_t length;
};

// `tracks` in the image's track order; throws DiskError when a track holds two sectors of one
// number. The geometry's sectors and sector size are those of the first track.
Container lay_out_tracks(std::string format, std::vector<std::vector<FoundSector>> tracks, uint32_t heads,
                         bool write_protected);

} // namespace pc98::disk
