// The door of the disk layers: an image file opened as a disk, its partitions, and the FAT
// volume a run reads or writes. Containers, the partition table and the file system each
// know only the layer below; what a run changes reaches the file at commit().
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/container.h"
#include "platform/disk/disk_error.h"
#include "platform/disk/fat/fat_volume.h"
#include "platform/disk/image_file.h"
#include "platform/disk/partition_table.h"

namespace pc98::disk {

// "game.hdi:1" names partition 1 of game.hdi, unless a file of that whole name exists.
struct ImageName {
    std::string path;
    std::optional<int> partition;
};
ImageName parse_image_name(const std::string& name);

// Notes for the person running the program (a lock waited for, a volume read despite its
// faults); none are given when it is empty.
using Notes = std::function<void(const std::string&)>;

class DiskImage {
public:
    // Throws DiskError when the file cannot be read or locked, is of no known format, or its
    // partition table is broken.
    DiskImage(const std::string& path, Access access, Notes notes = {});

    const std::string& path() const { return file_.path(); }
    const Container& container() const { return container_; }
    const std::vector<Partition>& partitions() const { return partitions_; }

    // The volume of a floppy (or raw volume), or of a hard disk's partition `partition`, the
    // first MS-DOS partition when none is given; the same one each time it is asked for. For
    // writing, a volume whose file system has problems is refused (DiskError listing them);
    // for reading they become a note.
    FatVolume& volume(std::optional<int> partition = std::nullopt);

    // Writes the image back when a volume was changed (see ImageFile::commit).
    void commit();

private:
    const Partition& choose(std::optional<int> partition) const;

    ImageFile file_;
    Access access_;
    Notes notes_;
    Container container_;
    std::vector<Partition> partitions_;
    std::map<uint64_t, std::unique_ptr<FatVolume>> volumes_;  // by first byte on the disk
};

} // namespace pc98::disk
