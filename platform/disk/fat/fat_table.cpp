#include "platform/disk/fat/fat_table.h"

#include "platform/disk/bytes.h"

namespace pc98::disk {

FatTable::FatTable(const VolumeBytes& volume, const FatLayout& layout)
    : layout_(layout), bytes_(volume.read(layout.fat_offset, size_t(layout.fat_bytes()))),
      entries_(layout.cluster_count + 2)
{
    for (uint32_t cluster = 0; cluster < entries_.size(); ++cluster)
        entries_[cluster] = decode(cluster);
}

uint32_t FatTable::decode(uint32_t cluster) const
{
    if (layout_.fat_bits == 16)
        return le16(bytes_, cluster * 2);
    const uint32_t pair = le16(bytes_, cluster * 3 / 2);
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

void FatTable::encode(uint32_t cluster, uint32_t value)
{
    if (layout_.fat_bits == 16) {
        put16(bytes_, cluster * 2, value);
        return;
    }
    const size_t at = cluster * 3 / 2;
    const uint32_t pair = le16(bytes_, at);
    put16(bytes_, at, cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF));
}

void FatTable::set(uint32_t cluster, uint32_t value)
{
    entries_[cluster] = value;
    encode(cluster, value);
    changed_ = true;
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

void FatTable::store(VolumeBytes& volume) const
{
    for (uint32_t copy = 0; copy < layout_.fat_count; ++copy)
        volume.write(layout_.fat_offset + copy * layout_.fat_bytes(), bytes_);
}

} // namespace pc98::disk
