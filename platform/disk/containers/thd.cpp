// THD: a 256-byte header whose first word is the number of cylinders; every disk has 8 heads
// and 33 sectors of 256 bytes a track, stored in order after the header. Told by its size.
#include "platform/disk/bytes.h"
#include "platform/disk/container.h"

namespace pc98::disk {

std::optional<Container> read_thd(ContainerBytes file)
{
    constexpr uint64_t header = 256, track = 33 * 256;
    if (file.size() < header + 8 * track)
        return std::nullopt;
    const Geometry g{le16(file, 0), 8, 33, 256};
    const uint64_t bytes = g.bytes();
    if (g.cylinders == 0 || header + bytes != file.size())
        return std::nullopt;
    for (size_t at = 2; at < header; ++at)
        if (file[at] != 0)
            return std::nullopt;
    return Container{"THD", Medium::hard_disk, g, SectorMap::contiguous(header, bytes), false};
}

} // namespace pc98::disk
