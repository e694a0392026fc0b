#include "platform/disk/fat/fat_volume.h"

#include <algorithm>

#include "platform/disk/disk_error.h"

namespace pc98::disk {
namespace {

constexpr size_t entry_size = 32;
constexpr int deepest_folder = 32;

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

FileInfo info_of(const DirectoryEntry& entry)
{
    return {name_of_entry(entry.name()), entry.attributes(), entry.size(), entry.written()};
}

} // namespace

FatVolume::FatVolume(VolumeBytes bytes)
    : bytes_(bytes), layout_(read_boot_sector(bytes_)), fat_(bytes_, layout_)
{
}

// The clusters of a chain, in order; throws when it loops, leaves the volume or runs into a
// free or bad cluster before its end mark.
std::vector<uint32_t> FatVolume::chain(uint32_t first, std::string_view owner) const
{
    std::vector<uint32_t> clusters;
    uint32_t cluster = first;
    while (!fat_.is_end(cluster)) {
        if (!fat_.is_cluster(cluster))
            throw DiskError(std::string(owner) + ": its cluster chain leaves the volume (cluster " +
                            std::to_string(cluster) + ")");
        if (clusters.size() >= layout_.cluster_count)
            throw DiskError(std::string(owner) + ": its cluster chain loops");
        clusters.push_back(cluster);
        const uint32_t next = fat_.next(cluster);
        if (next == 0 || fat_.is_bad(next))
            throw DiskError(std::string(owner) + ": its cluster chain runs into a " + (next ? "bad" : "free") +
                            " cluster after cluster " + std::to_string(cluster));
        cluster = next;
    }
    return clusters;
}

std::vector<uint64_t> FatVolume::slots_of(uint32_t folder) const
{
    std::vector<uint64_t> slots;
    if (folder == 0) {
        for (uint32_t i = 0; i < layout_.root_entries; ++i)
            slots.push_back(layout_.root_offset + uint64_t(i) * entry_size);
        return slots;
    }
    for (uint32_t cluster : chain(folder, "a folder"))
        for (uint32_t i = 0; i < layout_.cluster_bytes / entry_size; ++i)
            slots.push_back(layout_.cluster_offset(cluster) + uint64_t(i) * entry_size);
    return slots;
}

// The entries up to the end mark.
std::vector<FatVolume::Slot> FatVolume::entries_of(uint32_t folder) const
{
    std::vector<Slot> entries;
    for (uint64_t at : slots_of(folder)) {
        Slot slot{at, {}};
        bytes_.read(at, slot.entry.bytes);
        if (slot.entry.is_end())
            break;
        entries.push_back(slot);
    }
    return entries;
}

uint32_t FatVolume::resolve_folder(const std::vector<std::string>& parts, size_t count,
                                   std::string_view path) const
{
    std::vector<uint32_t> folders{0};
    for (size_t i = 0; i < count; ++i) {
        if (parts[i] == "..") {
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        const auto name = entry_name_of(parts[i]);
        const auto entries = entries_of(folders.back());
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Slot& slot) {
            return slot.entry.names_something() && slot.entry.is_folder() && name && slot.entry.name() == *name;
        });
        if (found == entries.end())
            throw DiskError(quoted(path) + ": no such folder", DosFault::path_not_found);
        if (found->entry.first_cluster() == 0 || !fat_.is_cluster(found->entry.first_cluster()))
            throw DiskError(quoted(path) + ": a folder's entry names no cluster of the volume",
                            DosFault::path_not_found);
        if (folders.size() > deepest_folder)
            throw DiskError(quoted(path) + ": folders nested too deep", DosFault::path_not_found);
        folders.push_back(found->entry.first_cluster());
    }
    return folders.back();
}

FatVolume::Place FatVolume::place_of(std::string_view path) const
{
    const auto parts = split_dos_path(path);
    if (parts.empty() || parts.back() == "..")
        throw DiskError(quoted(path) + ": names a folder, not an entry in one", DosFault::access_denied);
    const auto name = entry_name_of(parts.back());
    if (!name)
        throw DiskError(quoted(path) + ": \"" + parts.back() + "\" is not a DOS name (8.3)", DosFault::not_found);
    Place place{resolve_folder(parts, parts.size() - 1, path), *name, std::nullopt};
    for (const Slot& slot : entries_of(place.folder))
        if (slot.entry.names_something() && slot.entry.name() == *name) {
            place.slot = slot;
            break;
        }
    return place;
}

std::vector<FileInfo> FatVolume::list(std::string_view folder) const
{
    const auto parts = split_dos_path(folder);
    std::vector<FileInfo> files;
    for (const Slot& slot : entries_of(resolve_folder(parts, parts.size(), folder)))
        if (slot.entry.names_something())
            files.push_back(info_of(slot.entry));
    return files;
}

std::optional<FileInfo> FatVolume::find(std::string_view path) const
{
    if (split_dos_path(path).empty())
        return FileInfo{"", attribute::folder, 0, {}};
    const Place place = place_of(path);
    if (!place.slot)
        return std::nullopt;
    return info_of(place.slot->entry);
}

std::vector<uint8_t> FatVolume::read_file(std::string_view path) const
{
    const Place place = place_of(path);
    if (!place.slot)
        throw DiskError(quoted(path) + ": no such file", DosFault::not_found);
    const DirectoryEntry& entry = place.slot->entry;
    if (entry.is_folder())
        throw DiskError(quoted(path) + ": is a folder", DosFault::access_denied);
    if (entry.size() == 0)
        return {};
    // The chain first: a size no chain holds is never allocated.
    const auto clusters = chain(entry.first_cluster(), quoted(path));
    if (uint64_t(clusters.size()) * layout_.cluster_bytes < entry.size())
        throw DiskError(quoted(path) + ": its cluster chain holds fewer bytes than its size, " +
                        std::to_string(entry.size()));
    std::vector<uint8_t> data(entry.size());
    size_t done = 0;
    for (uint32_t cluster : clusters) {
        const size_t part = std::min<size_t>(layout_.cluster_bytes, data.size() - done);
        bytes_.read(layout_.cluster_offset(cluster), std::span(data).subspan(done, part));
        if ((done += part) == data.size())
            break;
    }
    return data;
}

std::optional<uint64_t> FatVolume::free_slot(uint32_t folder) const
{
    for (uint64_t at : slots_of(folder)) {
        uint8_t first = 0;
        bytes_.read(at, std::span(&first, 1));
        if (first == 0x00 || first == 0xE5)
            return at;
    }
    return std::nullopt;
}

std::vector<uint32_t> FatVolume::allocate(size_t count)
{
    std::vector<uint32_t> clusters;
    for (uint32_t cluster = 2; clusters.size() < count && cluster < fat_.first_cluster_past(); ++cluster)
        if (fat_.is_free(cluster))
            clusters.push_back(cluster);
    if (clusters.size() < count)
        throw DiskError("the disk is full", DosFault::disk_full);
    return clusters;
}

void FatVolume::link(const std::vector<uint32_t>& clusters)
{
    for (size_t i = 0; i < clusters.size(); ++i)
        fat_.set(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : fat_.end_mark());
}

void FatVolume::free_chain(std::span<const uint32_t> clusters)
{
    for (uint32_t cluster : clusters)
        fat_.set(cluster, 0);
}

void FatVolume::write_entry(uint64_t at, const DirectoryEntry& entry)
{
    bytes_.write(at, entry.bytes);
}

// A free slot of the folder for a new entry; none when the folder has to grow by a cluster
// first. The root folder's size is fixed: a full one is refused.
std::optional<uint64_t> FatVolume::slot_for_new_entry(uint32_t folder, std::string_view path) const
{
    const auto slot = free_slot(folder);
    if (!slot && folder == 0)
        throw DiskError(quoted(path) + ": the root folder is full", DosFault::root_full);
    return slot;
}

// The folder a cluster longer; the first slot of that cluster. Checked by the callers to fit
// before anything is written.
uint64_t FatVolume::grow_folder(uint32_t folder)
{
    const auto clusters = chain(folder, "a folder");
    const uint32_t added = allocate(1)[0];
    bytes_.write(layout_.cluster_offset(added), std::vector<uint8_t>(layout_.cluster_bytes, 0));
    fat_.set(clusters.back(), added);
    fat_.set(added, fat_.end_mark());
    return layout_.cluster_offset(added);
}

void FatVolume::write_file(std::string_view path, std::span<const uint8_t> data, DosTime written, size_t unchanged)
{
    const Place place = place_of(path);
    const std::string name = quoted(path);
    if (place.slot && place.slot->entry.is_folder())
        throw DiskError(name + ": is a folder", DosFault::access_denied);
    if (place.slot && (place.slot->entry.attributes() & attribute::read_only))
        throw DiskError(name + ": is read-only", DosFault::access_denied);
    if (data.size() > 0xFFFFFFFFu)
        throw DiskError(name + ": larger than a FAT file can be", DosFault::disk_full);

    std::vector<uint32_t> old_chain;
    if (place.slot && place.slot->entry.first_cluster() != 0)
        old_chain = chain(place.slot->entry.first_cluster(), name);
    const size_t needed = (data.size() + layout_.cluster_bytes - 1) / layout_.cluster_bytes;
    const auto found = place.slot ? std::optional(place.slot->at) : slot_for_new_entry(place.folder, path);
    const bool folder_grows = !found;
    if (needed + folder_grows > fat_.free_count() + old_chain.size())
        throw DiskError(name + ": the disk is full (" + std::to_string(data.size()) + " bytes to write, " +
                        std::to_string(free_bytes()) + " free)", DosFault::disk_full);

    const uint64_t slot = found ? *found : grow_folder(place.folder);
    const size_t kept = std::min(needed, old_chain.size());
    free_chain(std::span(old_chain).subspan(kept));
    std::vector<uint32_t> clusters(old_chain.begin(), old_chain.begin() + kept);
    const auto added = allocate(needed - kept);
    clusters.insert(clusters.end(), added.begin(), added.end());
    // Clusters of the file it kept whose bytes are all unchanged are left as they are.
    write_data(clusters, data, std::min(kept, std::min(unchanged, data.size()) / layout_.cluster_bytes));
    link(clusters);
    const uint8_t attributes = place.slot ? place.slot->entry.attributes() | attribute::archive : attribute::archive;
    DirectoryEntry entry = place.slot ? place.slot->entry : DirectoryEntry::make(place.name, attributes, 0, 0, written);
    entry.bytes[11] = attributes;
    entry.set_first_cluster(clusters.empty() ? 0 : clusters[0]);
    entry.set_size(uint32_t(data.size()));
    entry.set_written(written);
    write_entry(slot, entry);
    fat_.store(bytes_);
}

// The data into its clusters from the one numbered `first_written` on, each run of neighbouring
// clusters in one write, the last cluster's rest zero.
void FatVolume::write_data(const std::vector<uint32_t>& clusters, std::span<const uint8_t> data, size_t first_written)
{
    const size_t cluster_bytes = layout_.cluster_bytes;
    for (size_t first = first_written, last = first_written; first < clusters.size(); first = last) {
        for (last = first + 1; last < clusters.size() && clusters[last] == clusters[last - 1] + 1;)
            ++last;
        const size_t from = first * cluster_bytes, length = (last - first) * cluster_bytes;
        const size_t held = std::min(length, data.size() - from);
        bytes_.write(layout_.cluster_offset(clusters[first]), data.subspan(from, held));
        if (held < length)
            bytes_.write(layout_.cluster_offset(clusters[first]) + held, std::vector<uint8_t>(length - held, 0));
    }
}

void FatVolume::make_folder(std::string_view path, DosTime written)
{
    const Place place = place_of(path);
    const std::string name = quoted(path);
    if (place.slot)
        throw DiskError(name + ": already exists", DosFault::access_denied);
    const auto found = slot_for_new_entry(place.folder, path);
    const bool folder_grows = !found;
    if (1u + folder_grows > fat_.free_count())
        throw DiskError(name + ": the disk is full", DosFault::disk_full);

    const uint64_t slot = found ? *found : grow_folder(place.folder);
    const uint32_t cluster = allocate(1)[0];
    std::vector<uint8_t> contents(layout_.cluster_bytes, 0);
    EntryName dot, dot_dot;
    dot.fill(' ');
    dot[0] = '.';
    dot_dot = dot;
    dot_dot[1] = '.';
    const auto self = DirectoryEntry::make(dot, attribute::folder, cluster, 0, written);
    const auto parent = DirectoryEntry::make(dot_dot, attribute::folder, place.folder, 0, written);
    std::copy(self.bytes.begin(), self.bytes.end(), contents.begin());
    std::copy(parent.bytes.begin(), parent.bytes.end(), contents.begin() + entry_size);
    bytes_.write(layout_.cluster_offset(cluster), contents);
    fat_.set(cluster, fat_.end_mark());
    write_entry(slot, DirectoryEntry::make(place.name, attribute::folder, cluster, 0, written));
    fat_.store(bytes_);
}

void FatVolume::remove(std::string_view path)
{
    const Place place = place_of(path);
    const std::string name = quoted(path);
    if (!place.slot)
        throw DiskError(name + ": no such file or folder", DosFault::not_found);
    const DirectoryEntry& entry = place.slot->entry;
    if (entry.attributes() & attribute::read_only)
        throw DiskError(name + ": is read-only", DosFault::access_denied);
    if (entry.is_folder()) {
        for (const Slot& inside : entries_of(entry.first_cluster()))
            if (inside.entry.names_something())
                throw DiskError(name + ": the folder is not empty", DosFault::access_denied);
    }
    const auto clusters = entry.first_cluster() ? chain(entry.first_cluster(), name) : std::vector<uint32_t>{};
    free_chain(clusters);
    // The entry and the long-name parts just before it, which name the same file.
    const auto slots = slots_of(place.folder);
    auto at = std::find(slots.begin(), slots.end(), place.slot->at);
    const uint8_t deleted = 0xE5;
    bytes_.write(*at, std::span(&deleted, 1));
    while (at != slots.begin()) {
        --at;
        DirectoryEntry before;
        bytes_.read(*at, before.bytes);
        if (!before.is_long_name() || before.is_deleted() || before.is_end())
            break;
        bytes_.write(*at, std::span(&deleted, 1));
    }
    fat_.store(bytes_);
}

} // namespace pc98::disk
