#include "platform/disk/containers/track_layout.h"

#include <algorithm>

#include "platform/disk/disk_error.h"

namespace pc98::disk {

Container lay_out_tracks(std::string format, std::vector<std::vector<FoundSector>> tracks, uint32_t heads,
                         bool write_protected)
{
    std::vector<Extent> extents;
    size_t used_tracks = 0;
    Geometry g{0, heads, 0, 0};
    for (size_t t = 0; t < tracks.size(); ++t) {
        auto& track = tracks[t];
        if (track.empty())
            continue;
        std::sort(track.begin(), track.end(), [](auto& a, auto& b) { return a.record < b.record; });
        for (size_t s = 1; s < track.size(); ++s)
            if (track[s].record == track[s - 1].record)
                throw DiskError(format + " track " + std::to_string(t) + " holds sector " +
                                std::to_string(track[s].record) + " twice");
        if (g.sectors == 0) {
            g.sectors = uint32_t(track.size());
            g.sector_size = track[0].length;
        }
        for (const FoundSector& sector : track)
            extents.push_back({sector.file_offset, sector.length});
        used_tracks = t + 1;
    }
    if (extents.empty())
        throw DiskError(format + " image holds no sectors");
    g.cylinders = uint32_t((used_tracks + heads - 1) / heads);
    return Container{std::move(format), Medium::floppy, g, SectorMap(std::move(extents)), write_protected};
}

} // namespace pc98::disk
