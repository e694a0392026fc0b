// NHD: "T98HDDIMAGE.R0" and a comment, then at 110h the header size (double word), the
// cylinders (double word), heads, sectors and sector size (words); the sectors follow the
// header in order.
#include <cstring>

#include "platform/disk/bytes.h"
#include "platform/disk/container.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {

std::optional<Container> read_nhd(ContainerBytes file)
{
    static const char signature[] = "T98HDDIMAGE.R0";
    if (file.size() < 16 || std::memcmp(file.data(), signature, sizeof signature) != 0)
        return std::nullopt;
    if (file.size() < 0x120)
        throw DiskError("NHD image ends inside its header");
    const uint64_t header = le32(file, 0x110);
    Geometry g{le32(file, 0x114), le16(file, 0x118), le16(file, 0x11A), le16(file, 0x11C)};
    check_geometry(g, "NHD");
    const uint64_t bytes = g.bytes();
    if (header < 0x120 || header > file.size() || bytes > file.size() - header)
        throw DiskError("NHD image is shorter than its header and geometry say (" +
                        std::to_string(header + bytes) + " bytes, the file has " + std::to_string(file.size()) + ")");
    return Container{"NHD", Medium::hard_disk, g, SectorMap::contiguous(header, bytes), false};
}

} // namespace pc98::disk
