// One volume's run of bytes on a disk: the reads and writes of the file system, placed through
// the disk's sector map into the image held in memory.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/disk/sector_map.h"

namespace pc98::disk {

class VolumeBytes {
public:
    // `written`, when given, gathers the parts of the image file that writes change.
    VolumeBytes(std::span<uint8_t> image, const SectorMap& sectors, uint64_t first_byte, uint64_t byte_count,
                std::vector<Extent>* written = nullptr)
        : image_(image), sectors_(&sectors), first_(first_byte), count_(byte_count), file_written_(written) {}

    uint64_t size() const { return count_; }
    void read(uint64_t at, std::span<uint8_t> out) const;
    std::vector<uint8_t> read(uint64_t at, size_t length) const;
    void write(uint64_t at, std::span<const uint8_t> in);
    bool written() const { return written_; }

private:
    void check(uint64_t at, size_t length) const;

    std::span<uint8_t> image_;
    const SectorMap* sectors_;
    uint64_t first_, count_;
    std::vector<Extent>* file_written_;
    bool written_ = false;
};

} // namespace pc98::disk
