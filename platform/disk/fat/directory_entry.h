// One 32-byte directory entry: name, attributes, time and date of the last write, first
// cluster and size.
#pragma once
#include <array>
#include <cstdint>

#include "platform/disk/bytes.h"
#include "platform/disk/fat/dos_name.h"

namespace pc98::disk {

namespace attribute {
constexpr uint8_t read_only = 0x01, hidden = 0x02, system = 0x04, volume_label = 0x08, folder = 0x10,
                  archive = 0x20, long_name = 0x0F;
}

// The DOS form of a moment: the date as ((year - 1980) << 9 | month << 5 | day), the time as
// (hour << 11 | minute << 5 | second / 2).
struct DosTime {
    uint16_t date = 0x21;  // 1 January 1980
    uint16_t time = 0;
};
DosTime dos_time_of(long long unix_seconds);   // in the host's local time
long long unix_seconds_of(DosTime when);

struct DirectoryEntry {
    std::array<uint8_t, 32> bytes{};

    bool is_end() const { return bytes[0] == 0x00; }
    bool is_deleted() const { return bytes[0] == 0xE5; }
    bool is_long_name() const { return (bytes[11] & 0x3F) == attribute::long_name; }
    bool is_label() const { return !is_long_name() && (bytes[11] & attribute::volume_label); }
    bool is_folder() const { return bytes[11] & attribute::folder; }
    bool is_dot() const { return bytes[0] == '.'; }
    // A file or folder a listing shows: not free, not a long-name part, not the label, not "." or "..".
    bool names_something() const { return !is_end() && !is_deleted() && !is_long_name() && !is_label() && !is_dot(); }

    EntryName name() const;
    uint8_t attributes() const { return bytes[11]; }
    uint32_t first_cluster() const { return le16(bytes, 26); }
    uint32_t size() const { return le32(bytes, 28); }
    DosTime written() const { return {le16(bytes, 24), le16(bytes, 22)}; }

    static DirectoryEntry make(const EntryName& name, uint8_t attributes, uint32_t first_cluster, uint32_t size,
                               DosTime written);
    void set_first_cluster(uint32_t cluster);
    void set_size(uint32_t size);
    void set_written(DosTime when);
};

} // namespace pc98::disk
