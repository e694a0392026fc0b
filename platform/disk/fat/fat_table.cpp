#include "platform/disk/fat/fat_table.h"

#include <algorithm>
#include <span>

#include "platform/disk/bytes.h"

namespace pc98::disk {

FatTable::FatTable(const VolumeBytes& volume, const FatLayout& layout)
    : layout_(layout), bytes_(volume.read(layout.fat_offset, size_t(layout.fat_bytes()))),
      entries_(layout.cluster_count + 2), unstored_to_(bytes_.size())
{
    for (uint32_t cluster = 0; cluster < entries_.size(); ++cluster)
        entries_[cluster] = decode(cluster);
}

// The first of the two bytes that hold the cluster's entry (a FAT12 entry shares them).
size_t FatTable::entry_at(uint32_t cluster) const
{
    return layout_.fat_bits == 16 ? cluster * 2 : cluster * 3 / 2;
}

uint32_t FatTable::decode(uint32_t cluster) const
{
    const uint32_t pair = le16(bytes_, entry_at(cluster));
    if (layout_.fat_bits == 16)
        return pair;
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

void FatTable::encode(uint32_t cluster, uint32_t value)
{
    const size_t at = entry_at(cluster);
    if (layout_.fat_bits == 16) {
        put16(bytes_, at, value);
        return;
    }
    const uint32_t pair = le16(bytes_, at);
    put16(bytes_, at, cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF));
}

void FatTable::set(uint32_t cluster, uint32_t value)
{
    entries_[cluster] = value;
    encode(cluster, value);
    const size_t at = entry_at(cluster);
    unstored_from_ = std::min(unstored_from_, at);
    unstored_to_ = std::max(unstored_to_, at + 2);
}

uint32_t FatTable::free_count() const
{
    uint32_t count = 0;
    for (uint32_t cluster = 2; cluster < entries_.size(); ++cluster)
        count += entries_[cluster] == 0;
    return count;
}

std::vector<int> FatTable::differing_copies(const VolumeBytes& volume) const
{
    std::vector<int> differing;
    for (uint32_t copy = 1; copy < layout_.fat_count; ++copy)
        if (volume.read(layout_.fat_offset + copy * layout_.fat_bytes(), bytes_.size()) != bytes_)
            differing.push_back(int(copy));
    return differing;
}

void FatTable::store(VolumeBytes& volume)
{
    if (unstored_from_ >= unstored_to_)
        return;
    const auto changed = std::span<const uint8_t>(bytes_).subspan(unstored_from_, unstored_to_ - unstored_from_);
    for (uint32_t copy = 0; copy < layout_.fat_count; ++copy)
        volume.write(layout_.fat_offset + copy * layout_.fat_bytes() + unstored_from_, changed);
    unstored_from_ = bytes_.size(), unstored_to_ = 0;
}

} // namespace pc98::disk
