#include "platform/machine/dos/file_table.h"

#include <unistd.h>

namespace pc98::dos {

FileTable::FileTable()
{
    for (int& fd : fds_)
        fd = -1;
}

std::optional<uint16_t> FileTable::add(int fd)
{
    for (int handle = first_file_handle; handle < handle_count; ++handle) {
        if (fds_[handle] < 0) {
            fds_[handle] = fd;
            return uint16_t(handle);
        }
    }
    return std::nullopt;
}

int FileTable::fd(uint16_t handle) const
{
    return handle < handle_count ? fds_[handle] : -1;
}

bool FileTable::close(uint16_t handle)
{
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
