#include "platform/disk/write_at.h"

#include <cerrno>

#include <unistd.h>

namespace pc98::disk {

bool write_at(int fd, std::span<const uint8_t> bytes, uint64_t at)
{
    while (!bytes.empty()) {
        const ssize_t put = pwrite(fd, bytes.data(), bytes.size(), off_t(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        if (put == 0) {
            errno = EIO;
            return false;
        }
        bytes = bytes.subspan(size_t(put)), at += uint64_t(put);
    }
    return true;
}

} // namespace pc98::disk
