#include "platform/machine/dos/file_table.h"

#include <unistd.h>

namespace pc98::dos {

FileTable::FileTable()
{
    for (int& fd : fds_)
        fd = -1;
}

std::optional<uint16_t> FileTable::free_handle() const
{
    for (int handle = first_file_handle; handle < handle_count; ++handle)
        if (fds_[handle] < 0 && !volume_files_[handle])
            return uint16_t(handle);
    return std::nullopt;
}

std::optional<uint16_t> FileTable::add(int fd)
{
    const auto handle = free_handle();
    if (handle)
        fds_[*handle] = fd;
    return handle;
}

std::optional<uint16_t> FileTable::add(std::unique_ptr<VolumeFile> file)
{
    const auto handle = free_handle();
    if (handle)
        volume_files_[*handle] = std::move(file);
    return handle;
}

VolumeFile* FileTable::volume_file(uint16_t handle) const
{
    return handle < handle_count ? volume_files_[handle].get() : nullptr;
}

int FileTable::fd(uint16_t handle) const
{
    return handle < handle_count ? fds_[handle] : -1;
}

bool FileTable::close(uint16_t handle)
{
    if (volume_file(handle)) {
        volume_files_[handle].reset();
        return true;
    }
    if (fd(handle) < 0)
        return false;
    ::close(fds_[handle]);
    fds_[handle] = -1;
    return true;
}

void FileTable::close_all()
{
    for (int handle = first_file_handle; handle < handle_count; ++handle)
        close(uint16_t(handle));
}

} // namespace pc98::dos
