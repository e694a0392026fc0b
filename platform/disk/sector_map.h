// Where the sectors of a disk lie in its image file, in the disk's own order (cylinder, head,
// sector): one extent for the images that store them as one run, one per sector for the track
// formats. The layers above see the disk as one run of bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pc98::disk {

struct Extent {
    uint64_t file_offset;
    uint32_t length;
};

class SectorMap {
public:
    SectorMap() = default;
    explicit SectorMap(std::vector<Extent> extents);
    static SectorMap contiguous(uint64_t file_offset, uint64_t length);

    uint64_t size() const { return size_; }
    // Both throw DiskError for a range past the end of the disk. A write adds the parts of the
    // file it changed to `written`, when given.
    void read(std::span<const uint8_t> file, uint64_t at, std::span<uint8_t> out) const;
    void write(std::span<uint8_t> file, uint64_t at, std::span<const uint8_t> in,
               std::vector<Extent>* written = nullptr) const;
    // Where bytes `at` to `at + length` of the disk begin in the file when they lie there as one
    // run (as an independent reader needs them, at one offset); else nothing.
    std::optional<uint64_t> file_offset_of(uint64_t at, uint64_t length) const;

private:
    template <class Copy>
    void walk(uint64_t at, size_t length, Copy copy) const;

    std::vector<Extent> extents_;
    std::vector<uint64_t> starts_;  // disk offset of each extent
    uint64_t size_ = 0;
};

} // namespace pc98::disk
