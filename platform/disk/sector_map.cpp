#include "platform/disk/sector_map.h"

#include <algorithm>
#include <cstring>

#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

// A part that continues the last one lengthens it: a file written cluster by cluster, or
// sector by sector, gives one extent a run rather than thousands to sort.
void add_extent(std::vector<Extent>& written, uint64_t at, size_t length)
{
    if (!written.empty()) {
        Extent& last = written.back();
        if (last.file_offset + last.length == at && last.length + uint64_t(length) <= UINT32_MAX) {
            last.length += uint32_t(length);
            return;
        }
    }
    written.push_back({at, uint32_t(length)});
}

} // namespace

SectorMap::SectorMap(std::vector<Extent> extents) : extents_(std::move(extents))
{
    starts_.reserve(extents_.size());
    for (const Extent& extent : extents_) {
        starts_.push_back(size_);
        size_ += extent.length;
    }
}

SectorMap SectorMap::contiguous(uint64_t file_offset, uint64_t length)
{
    // Extents are at most 4 GB less one; a flat image is cut into 1 GB pieces.
    constexpr uint64_t piece = 1ull << 30;
    std::vector<Extent> extents;
    for (uint64_t done = 0; done < length; done += piece)
        extents.push_back({file_offset + done, uint32_t(std::min(piece, length - done))});
    return SectorMap(std::move(extents));
}

template <class Copy>
void SectorMap::walk(uint64_t at, size_t length, Copy copy) const
{
    if (at > size_ || length > size_ - at)
        throw DiskError("a read or write past the end of the disk");
    size_t index = size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    size_t done = 0;
    while (done < length) {
        const uint64_t inside = at + done - starts_[index];
        const size_t part = size_t(std::min<uint64_t>(extents_[index].length - inside, length - done));
        copy(extents_[index].file_offset + inside, done, part);
        done += part;
        ++index;
    }
}

void SectorMap::read(std::span<const uint8_t> file, uint64_t at, std::span<uint8_t> out) const
{
    walk(at, out.size(), [&](uint64_t from, size_t to, size_t length) {
        std::memcpy(out.data() + to, file.data() + from, length);
    });
}

void SectorMap::write(std::span<uint8_t> file, uint64_t at, std::span<const uint8_t> in,
                      std::vector<Extent>* written) const
{
    walk(at, in.size(), [&](uint64_t to, size_t from, size_t length) {
        std::memcpy(file.data() + to, in.data() + from, length);
        if (written)
            add_extent(*written, to, length);
    });
}

std::optional<uint64_t> SectorMap::file_offset_of(uint64_t at, uint64_t length) const
{
    std::optional<uint64_t> first;
    uint64_t next = 0;
    bool one_run = true;
    walk(at, size_t(length), [&](uint64_t from, size_t, size_t part) {
        if (!first)
            first = from;
        else if (from != next)
            one_run = false;
        next = from + part;
    });
    return one_run ? first : std::nullopt;
}

} // namespace pc98::disk
