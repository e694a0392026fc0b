#include "platform/disk/disk_image.h"

#include <sys/stat.h>

namespace pc98::disk {

ImageName parse_image_name(const std::string& name)
{
    const size_t colon = name.rfind(':');
    struct stat status{};
    if (colon == std::string::npos || colon + 1 == name.size() || stat(name.c_str(), &status) == 0)
        return {name, std::nullopt};
    const std::string number = name.substr(colon + 1);
    if (number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos)
        return {name, std::nullopt};
    return {name.substr(0, colon), std::stoi(number)};
}

namespace {

// What the readers of the container, the partition table and the volume find wrong, said of the image, so
// that a message about a drive or one of several images names the file. An image that cannot
// be read is, to a program, a drive with no disk in it: not ready.
template <typename Read>
auto read_of(const std::string& path, Read read)
{
    try {
        return read();
    } catch (const DiskError& error) {
        throw DiskError(path + ": " + error.what(), error.fault == DosFault::none ? DosFault::not_ready : error.fault);
    }
}

} // namespace

DiskImage::DiskImage(const std::string& path, Access access, Notes notes)
    : file_(path, access, notes), access_(access), notes_(std::move(notes)),
      container_(read_of(path, [&] { return identify_container(file_.bytes()); }))
{
    if (container_.medium == Medium::hard_disk)
        partitions_ = read_of(path, [&] { return read_partition_table(container_, file_.bytes()); });
}

const Partition& DiskImage::choose(std::optional<int> partition) const
{
    for (const Partition& p : partitions_)
        if (partition ? p.index == *partition : p.is_dos())
            return p;
    if (partition)
        throw DiskError(path() + ": no partition " + std::to_string(*partition), DosFault::not_ready);
    throw DiskError(path() + ": no MS-DOS partition", DosFault::not_ready);
}

FatVolume& DiskImage::volume(std::optional<int> partition)
{
    uint64_t first = 0, count = container_.sectors.size();
    if (container_.medium == Medium::hard_disk) {
        const Partition& chosen = choose(partition);
        first = chosen.first_byte;
        count = chosen.byte_count;
    } else if (partition && *partition != 0) {
        throw DiskError(path() + ": a floppy has no partition " + std::to_string(*partition), DosFault::not_ready);
    }
    if (auto made = volumes_.find(first); made != volumes_.end())
        return *made->second;
    if (access_ == Access::write && container_.write_protected)
        throw DiskError(path() + ": the image is write-protected", DosFault::access_denied);
    auto volume = read_of(path(), [&] {
        return std::make_unique<FatVolume>(VolumeBytes(file_.bytes(), container_.sectors, first, count, &file_.written()));
    });
    const auto problems = volume->problems();
    if (!problems.empty()) {
        std::string list;
        for (const std::string& problem : problems)
            list += "\n  " + problem;
        if (access_ == Access::write)
            throw DiskError(path() + ": the file system is not consistent, so it is not written:" + list);
        if (notes_)
            notes_(path() + ": the file system is not consistent; reading on:" + list);
    }
    return *(volumes_[first] = std::move(volume));
}

void DiskImage::commit()
{
    for (const auto& [first, volume] : volumes_)
        if (volume->written()) {
            file_.commit();
            return;
        }
}

} // namespace pc98::disk
