// D88 (also D98): a header of a name, the write-protect flag at 1Ah, the media at 1Bh (00h
// 2D, 10h 2DD, 20h 2HD), the disk's size at 1Ch and a table of track offsets at 20h (164 of
// them, 160 in some images: the first track starts where the table ends). Each track is its
// sectors, each a 16-byte header (C, H, R, N, the number of sectors on the track, density,
// deleted mark, status, the data's length at 0Eh) followed by its data.
#include <algorithm>

#include "platform/disk/bytes.h"
#include "platform/disk/containers/track_layout.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

constexpr size_t table_at = 0x20, short_header = 0x2A0, full_header = 0x2B0, sector_header = 16;

// The first track offset given, which is the end of the header; 0 when none is.
uint32_t first_track_offset(ContainerBytes file)
{
    for (size_t at = table_at; at < full_header; at += 4)
        if (uint32_t offset = le32(file, at))
            return offset;
    return 0;
}

bool looks_like_d88(ContainerBytes file)
{
    if (file.size() < full_header)
        return false;
    const uint8_t media = file[0x1B];
    const uint32_t size = le32(file, 0x1C), first_track = first_track_offset(file);
    if ((media & 0x0F) != 0 || media > 0x40 || size < short_header || size > file.size())
        return false;
    return first_track >= short_header && first_track <= size;
}

std::vector<FoundSector> read_track(ContainerBytes disk, size_t track, uint32_t offset)
{
    std::vector<FoundSector> sectors;
    size_t count = 1;
    uint64_t at = offset;
    while (sectors.size() < count) {
        if (at + sector_header > disk.size())
            throw DiskError("D88 track " + std::to_string(track) + " runs past the end of the disk");
        const auto header = disk.subspan(size_t(at), sector_header);
        if (sectors.empty())
            count = std::max<size_t>(1, le16(header, 4));
        const uint32_t length = le16(header, 0x0E);
        if (at + sector_header + length > disk.size())
            throw DiskError("D88 track " + std::to_string(track) + " sector " + std::to_string(header[2]) +
                            " runs past the end of the disk");
        sectors.push_back({header[0], header[1], header[2], header[3], at + sector_header, length});
        at += sector_header + length;
    }
    return sectors;
}

} // namespace

std::optional<Container> read_d88(ContainerBytes file)
{
    if (!looks_like_d88(file))
        return std::nullopt;
    const auto disk = file.first(le32(file, 0x1C));
    const size_t header_end = std::min<size_t>(first_track_offset(file), full_header);
    std::vector<std::vector<FoundSector>> tracks;
    for (size_t at = table_at; at + 4 <= header_end; at += 4) {
        const uint32_t offset = le32(file, at);
        if (offset != 0 && offset < header_end)
            throw DiskError("D88 track " + std::to_string(tracks.size()) + " starts inside the header");
        tracks.push_back(offset == 0 ? std::vector<FoundSector>{} : read_track(disk, tracks.size(), offset));
    }
    return lay_out_tracks("D88", std::move(tracks), 2, file[0x1A] == 0x10);
}

} // namespace pc98::disk
