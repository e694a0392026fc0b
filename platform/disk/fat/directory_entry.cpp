#include "platform/disk/fat/directory_entry.h"

#include <algorithm>
#include <ctime>

#include "platform/disk/bytes.h"

namespace pc98::disk {

DosTime dos_time_of(long long unix_seconds)
{
    const std::time_t moment = std::time_t(unix_seconds);
    std::tm local{};
    localtime_r(&moment, &local);
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    return {uint16_t((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday),
            uint16_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2)};
}

long long unix_seconds_of(DosTime when)
{
    std::tm local{};
    local.tm_year = (when.date >> 9) + 80;
    local.tm_mon = std::max((when.date >> 5 & 15) - 1, 0);
    local.tm_mday = std::max(when.date & 31, 1);
    local.tm_hour = when.time >> 11;
    local.tm_min = when.time >> 5 & 63;
    local.tm_sec = (when.time & 31) * 2;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

EntryName DirectoryEntry::name() const
{
    EntryName stored;
    std::copy_n(bytes.begin(), 11, stored.begin());
    return stored;
}

DirectoryEntry DirectoryEntry::make(const EntryName& name, uint8_t attributes, uint32_t first_cluster,
                                    uint32_t size, DosTime written)
{
    DirectoryEntry entry;
    std::copy(name.begin(), name.end(), entry.bytes.begin());
    entry.bytes[11] = attributes;
    entry.set_first_cluster(first_cluster);
    entry.set_size(size);
    entry.set_written(written);
    return entry;
}

void DirectoryEntry::set_first_cluster(uint32_t cluster) { put16(bytes, 26, cluster); }
void DirectoryEntry::set_size(uint32_t size) { put32(bytes, 28, size); }

void DirectoryEntry::set_written(DosTime when)
{
    put16(bytes, 22, when.time);
    put16(bytes, 24, when.date);
}

} // namespace pc98::disk
