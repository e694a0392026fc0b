// The file allocation table, FAT12 or FAT16: read from the first copy, changed in memory, and
// written back into every copy alike. Bytes of the FAT past its last cluster stay as they were.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/disk/fat/boot_sector.h"
#include "platform/disk/fat/volume_bytes.h"

namespace pc98::disk {

class FatTable {
public:
    FatTable(const VolumeBytes& volume, const FatLayout& layout);

    uint32_t next(uint32_t cluster) const { return entries_[cluster]; }
    void set(uint32_t cluster, uint32_t value);
    bool is_free(uint32_t cluster) const { return entries_[cluster] == 0; }
    bool is_bad(uint32_t value) const { return value == end_mark() - 8; }      // FF7h, FFF7h
    bool is_end(uint32_t value) const { return value >= end_mark() - 7; }      // FF8h-FFFh
    bool is_cluster(uint32_t value) const { return value >= 2 && value < entries_.size(); }
    uint32_t end_mark() const { return layout_.fat_bits == 12 ? 0xFFF : 0xFFFF; }
    uint32_t first_cluster_past() const { return uint32_t(entries_.size()); }
    uint32_t free_count() const;

    // The copies whose bytes differ from the first, by number from 0.
    std::vector<int> differing_copies(const VolumeBytes& volume) const;
    // Writes what changed since the last store into every copy (the whole table the first time),
    // so that a file written a piece at a time does not write the table again each time.
    void store(VolumeBytes& volume);

private:
    size_t entry_at(uint32_t cluster) const;
    uint32_t decode(uint32_t cluster) const;
    void encode(uint32_t cluster, uint32_t value);

    FatLayout layout_;
    std::vector<uint8_t> bytes_;     // the first copy, as changed
    std::vector<uint32_t> entries_;  // clusters 0 .. cluster_count + 1
    size_t unstored_from_ = 0, unstored_to_;  // the bytes changed since the last store
};

} // namespace pc98::disk
