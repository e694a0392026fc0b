// The consistency check an image passes before it is opened for writing.
#include <algorithm>

#include "platform/disk/disk_error.h"
#include "platform/disk/fat/fat_volume.h"

namespace pc98::disk {
namespace {

constexpr size_t most_told = 10;

std::string hex(uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value);
    return text + "h";
}

} // namespace

std::vector<std::string> FatVolume::problems() const
{
    std::vector<std::string> found;
    for (int copy : fat_.differing_copies(bytes_))
        found.push_back("FAT copy " + std::to_string(copy + 1) + " differs from the first");
    if ((fat_.next(0) & 0xFF) != layout_.media)
        found.push_back("the FAT begins with media byte " + hex(fat_.next(0) & 0xFF) + ", the boot sector says " +
                        hex(layout_.media));
    std::vector<bool> used(fat_.first_cluster_past(), false);
    check_chains(0, "", used, found, 0);
    uint32_t lost = 0;
    for (uint32_t cluster = 2; cluster < used.size(); ++cluster)
        lost += !used[cluster] && !fat_.is_free(cluster) && !fat_.is_bad(fat_.next(cluster));
    if (lost)
        found.push_back(std::to_string(lost) + " clusters are marked in use but belong to no file");
    if (found.size() > most_told) {
        const size_t more = found.size() - most_told;
        found.resize(most_told);
        found.push_back("and " + std::to_string(more) + " more");
    }
    return found;
}

// Follows every entry's chain from `folder` down, marking the clusters each uses.
void FatVolume::check_chains(uint32_t folder, const std::string& path, std::vector<bool>& used,
                             std::vector<std::string>& found, int depth) const
{
    std::vector<Slot> entries;
    try {
        entries = entries_of(folder);
    } catch (const DiskError& error) {
        found.push_back("folder \\" + path + ": " + error.what());
        return;
    }
    for (const Slot& slot : entries) {
        const DirectoryEntry& entry = slot.entry;
        if (!entry.names_something())
            continue;
        const std::string name = path + name_of_entry(entry.name());
        const std::string where = "\\" + name;
        const uint32_t first = entry.first_cluster();
        if (first == 0) {
            if (entry.is_folder())
                found.push_back(where + ": a folder with no cluster");
            else if (entry.size() != 0)
                found.push_back(where + ": " + std::to_string(entry.size()) + " bytes but no cluster");
            continue;
        }
        std::vector<uint32_t> clusters;
        uint32_t cluster = first;
        bool broken = false;
        while (!fat_.is_end(cluster)) {
            if (!fat_.is_cluster(cluster)) {
                found.push_back(where + ": its cluster chain leaves the volume (cluster " + std::to_string(cluster) + ")");
                broken = true;
                break;
            }
            if (used[cluster]) {
                found.push_back(where + ": its cluster chain " +
                                (std::find(clusters.begin(), clusters.end(), cluster) != clusters.end()
                                     ? std::string("loops")
                                     : "crosses another's at cluster " + std::to_string(cluster)));
                broken = true;
                break;
            }
            used[cluster] = true;
            clusters.push_back(cluster);
            const uint32_t next = fat_.next(cluster);
            if (next == 0 || fat_.is_bad(next)) {
                found.push_back(where + ": its cluster chain runs into a " + (next ? "bad" : "free") +
                                " cluster after cluster " + std::to_string(cluster));
                broken = true;
                break;
            }
            cluster = next;
        }
        if (broken)
            continue;
        if (entry.is_folder()) {
            if (depth < 32)
                check_chains(first, name + "\\", used, found, depth + 1);
            continue;
        }
        const uint64_t needs = (uint64_t(entry.size()) + layout_.cluster_bytes - 1) / layout_.cluster_bytes;
        if (needs != clusters.size())
            found.push_back(where + ": " + std::to_string(entry.size()) + " bytes need " + std::to_string(needs) +
                            " clusters, its chain has " + std::to_string(clusters.size()));
    }
}

} // namespace pc98::disk
