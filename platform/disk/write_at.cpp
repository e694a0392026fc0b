#include "platform/disk/write_at.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pc98::disk {
namespace {

constexpr size_t block = 4096;  // the host's page

bool is_zero(std::span<const uint8_t> bytes)
{
    return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

} // namespace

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

bool write_leaving_holes(int fd, std::span<const uint8_t> bytes, uint64_t at)
{
    auto block_at = [&](size_t from) { return bytes.subspan(from, std::min(block, bytes.size() - from)); };
    for (size_t from = 0; from < bytes.size();) {
        size_t end = from;
        while (end < bytes.size() && !is_zero(block_at(end)))
            end += block_at(end).size();
        if (end > from && !write_at(fd, bytes.subspan(from, end - from), at + from))
            return false;
        while (end < bytes.size() && is_zero(block_at(end)))
            end += block_at(end).size();
        from = end;
    }
    return true;
}

} // namespace pc98::disk
