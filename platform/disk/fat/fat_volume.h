// A FAT12 or FAT16 volume: its folders and files by DOS path (Shift-JIS, "\" or "/"), read
// and written in the image held in memory. Every change keeps both FAT copies equal and
// touches no cluster of a file it does not change; a change that cannot be made whole (a
// full disk or root folder) is refused before anything is written.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/fat/boot_sector.h"
#include "platform/disk/fat/directory_entry.h"
#include "platform/disk/fat/fat_table.h"
#include "platform/disk/fat/volume_bytes.h"

namespace pc98::disk {

struct FileInfo {
    std::string name;      // "README.TXT", Shift-JIS
    uint8_t attributes = 0;
    uint32_t size = 0;
    DosTime written;
    bool is_folder() const { return attributes & attribute::folder; }
};

class FatVolume {
public:
    // Throws DiskError when the boot sector gives no usable FAT12 or FAT16 volume.
    explicit FatVolume(VolumeBytes bytes);

    const FatLayout& layout() const { return layout_; }
    uint64_t free_bytes() const { return uint64_t(fat_.free_count()) * layout_.cluster_bytes; }
    uint64_t data_bytes() const { return uint64_t(layout_.cluster_count) * layout_.cluster_bytes; }
    bool written() const { return bytes_.written(); }

    // What is wrong with the file system, in words: FAT copies that differ, chains that loop,
    // cross, leave the volume or disagree with their file's size, clusters no file uses.
    // Empty for a consistent volume.
    std::vector<std::string> problems() const;

    // These throw DiskError (with the DOS fault it stands for) for a path that is not there,
    // and for a chain that cannot be followed.
    std::vector<FileInfo> list(std::string_view folder) const;
    std::optional<FileInfo> find(std::string_view path) const;
    std::vector<uint8_t> read_file(std::string_view path) const;

    // The first `unchanged` bytes of `data` are what the file holds already (a write that goes
    // on from them): their clusters are not written again.
    void write_file(std::string_view path, std::span<const uint8_t> data, DosTime written, size_t unchanged = 0);
    void make_folder(std::string_view path, DosTime written);
    void remove(std::string_view path);   // a file, or a folder that is empty

private:
    struct Slot {
        uint64_t at;           // byte offset in the volume
        DirectoryEntry entry;
    };
    struct Place {             // where a path's last component is, or would be
        uint32_t folder;       // first cluster of its folder, 0 for the root
        EntryName name;
        std::optional<Slot> slot;
    };

    std::vector<uint32_t> chain(uint32_t first, std::string_view owner) const;
    std::vector<uint64_t> slots_of(uint32_t folder) const;
    std::vector<Slot> entries_of(uint32_t folder) const;
    uint32_t resolve_folder(const std::vector<std::string>& parts, size_t count, std::string_view path) const;
    Place place_of(std::string_view path) const;
    std::optional<uint64_t> free_slot(uint32_t folder) const;
    std::vector<uint32_t> allocate(size_t count);
    void link(const std::vector<uint32_t>& clusters);
    void write_data(const std::vector<uint32_t>& clusters, std::span<const uint8_t> data, size_t first_written = 0);
    void free_chain(std::span<const uint32_t> clusters);
    void write_entry(uint64_t at, const DirectoryEntry& entry);
    std::optional<uint64_t> slot_for_new_entry(uint32_t folder, std::string_view path) const;
    uint64_t grow_folder(uint32_t folder);
    void check_chains(uint32_t folder, const std::string& path, std::vector<bool>& used,
                      std::vector<std::string>& found, int depth) const;

    VolumeBytes bytes_;
    FatLayout layout_;
    FatTable fat_;
};

} // namespace pc98::disk
