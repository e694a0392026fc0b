// NFD, revisions 0 and 1: "T98FDDIMAGE.R0" or ".R1", a comment, the header size at 110h, the
// write-protect flag at 114h and the number of heads at 115h. The sector data follows the
// header in the order the header lists the sectors, each 128 << N bytes (N 0 to 7).
//  r0: at 120h a fixed table of 163 tracks of 26 sector IDs (16 bytes: C, H, R, N, ...;
//      C = FFh is no sector).
//  r1: at 120h 164 offsets of track headers (0: no track). A track header gives its number of
//      sector IDs and of special-read records (words at 0 and 2) and is followed by those IDs
//      and records, 16 bytes each. A sector read again on retry (byte 10 of its ID) holds one
//      copy of its data per read, the first taken as its data; a special-read record's data
//      (its length at byte 10) follows the track's sectors.
#include <cstring>

#include "platform/disk/bytes.h"
#include "platform/disk/containers/track_layout.h"
#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

constexpr size_t id_size = 16, r0_tracks = 163, r0_sectors = 26, r1_tracks = 164, r1_table = 0x120;

struct DataCursor {
    ContainerBytes file;
    uint64_t at;
    uint64_t take(uint64_t length, size_t track)
    {
        if (at + length > file.size())
            throw DiskError("NFD track " + std::to_string(track) + " has its data past the end of the image");
        const uint64_t start = at;
        at += length;
        return start;
    }
};

// N of an ID gives 128 << N bytes. A controller's codes end at 7 (16 KB, more than a track
// holds): a larger one would misplace every sector's data after it.
uint32_t sector_length(std::span<const uint8_t> id, size_t track)
{
    if (id[3] > 7)
        throw DiskError("NFD track " + std::to_string(track) + " sector " + std::to_string(id[2]) +
                        " has the size code " + std::to_string(id[3]) + ", past the 7 of 16384 bytes");
    return 128u << id[3];
}

FoundSector found(std::span<const uint8_t> id, uint64_t offset, uint32_t length)
{
    return {id[0], id[1], id[2], id[3], offset, length};
}

std::vector<std::vector<FoundSector>> read_r0(ContainerBytes file, DataCursor& data)
{
    if (file.size() < r1_table + r0_tracks * r0_sectors * id_size)
        throw DiskError("NFD image ends inside its sector table");
    std::vector<std::vector<FoundSector>> tracks(r0_tracks);
    for (size_t t = 0; t < r0_tracks; ++t)
        for (size_t s = 0; s < r0_sectors; ++s) {
            const auto id = file.subspan(r1_table + (t * r0_sectors + s) * id_size, id_size);
            if (id[0] == 0xFF)
                continue;
            const uint32_t length = sector_length(id, t);
            tracks[t].push_back(found(id, data.take(length, t), length));
        }
    return tracks;
}

std::vector<std::vector<FoundSector>> read_r1(ContainerBytes file, DataCursor& data)
{
    if (file.size() < r1_table + r1_tracks * 4)
        throw DiskError("NFD image ends inside its track table");
    std::vector<std::vector<FoundSector>> tracks(r1_tracks);
    for (size_t t = 0; t < r1_tracks; ++t) {
        const uint64_t header = le32(file, r1_table + t * 4);
        if (header == 0)
            continue;
        if (header + id_size > file.size())
            throw DiskError("NFD track " + std::to_string(t) + " header lies past the end of the image");
        const size_t sectors = le16(file, size_t(header)), specials = le16(file, size_t(header) + 2);
        if (header + id_size * (1 + sectors + specials) > file.size())
            throw DiskError("NFD track " + std::to_string(t) + " IDs run past the end of the image");
        for (size_t s = 0; s < sectors; ++s) {
            const auto id = file.subspan(size_t(header + id_size * (1 + s)), id_size);
            const uint32_t length = sector_length(id, t);
            tracks[t].push_back(found(id, data.take(uint64_t(length) * (1 + id[10]), t), length));
        }
        for (size_t d = 0; d < specials; ++d) {
            const auto record = file.subspan(size_t(header + id_size * (1 + sectors + d)), id_size);
            data.take(uint64_t(le32(record, 10)) * (1 + record[9]), t);
        }
    }
    return tracks;
}

} // namespace

std::optional<Container> read_nfd(ContainerBytes file)
{
    static const char r0[] = "T98FDDIMAGE.R0", r1[] = "T98FDDIMAGE.R1";
    if (file.size() < 16)
        return std::nullopt;
    const bool is_r0 = std::memcmp(file.data(), r0, sizeof r0) == 0;
    const bool is_r1 = std::memcmp(file.data(), r1, sizeof r1) == 0;
    if (!is_r0 && !is_r1)
        return std::nullopt;
    if (file.size() < r1_table)
        throw DiskError("NFD image ends inside its header");
    DataCursor data{file, le32(file, 0x110)};
    if (data.at < r1_table || data.at > file.size())
        throw DiskError("NFD header size " + std::to_string(data.at) + " does not fit the image");
    auto tracks = is_r0 ? read_r0(file, data) : read_r1(file, data);
    const uint32_t heads = file[0x115] == 1 ? 1 : 2;
    return lay_out_tracks(is_r0 ? "NFD r0" : "NFD r1", std::move(tracks), heads, file[0x114] != 0);
}

} // namespace pc98::disk
