#include "platform/host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pc98::host {
namespace {

std::string missing(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    struct stat status;
    if (!parent.empty() && (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)))
        return "no such folder";
    return "no such file";
}

// What the open file cannot be read as, or nothing.
std::string refusal(const struct stat& status, uint64_t max_bytes, const char* kind)
{
    if (S_ISDIR(status.st_mode))
        return "is a folder";
    if (!S_ISREG(status.st_mode))
        return "is not a file (a device or a FIFO)";
    if (uint64_t(status.st_size) > max_bytes)
        return "is " + std::to_string(status.st_size) + " bytes; " + kind + " has at most " +
               std::to_string(max_bytes) + " bytes";
    return "";
}

std::optional<FileIdentity> identity_of(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return std::nullopt;
    // The later of the two times: a rewrite that keeps the modification time (cp -p, touch -r)
    // still changes the inode's.
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return FileIdentity{uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
                        std::max(ns(status.st_mtim), ns(status.st_ctim))};
}

} // namespace

OpenedInput open_input_file(const std::string& path, uint64_t max_bytes, const char* kind)
{
    OpenedInput input;
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        input.error = errno == ENOENT ? missing(path) : errno == ENOTDIR ? "no such folder"
                                                                           : std::string("cannot be opened (") + std::strerror(errno) + ")";
        return input;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
        input.error = std::string("cannot be read (") + std::strerror(errno) + ")";
    else
        input.error = refusal(status, max_bytes, kind);
    if (!input.error.empty()) {
        ::close(fd);
        return input;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    input.fd = fd;
    input.size = uint64_t(status.st_size);
    return input;
}

InputFile read_input_file(const std::string& path, uint64_t max_bytes, const char* kind)
{
    OpenedInput input = open_input_file(path, max_bytes, kind);
    if (input.fd < 0)
        return {{}, input.error};
    InputFile file;
    const std::optional<FileIdentity> before = identity_of(input.fd);
    file.bytes.resize(size_t(input.size));
    size_t total = 0;
    while (total < file.bytes.size()) {
        const ssize_t got = ::read(input.fd, file.bytes.data() + total, file.bytes.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.error = std::string("cannot be read (") + std::strerror(errno) + ")";
            break;
        }
        if (got == 0)
            break;  // a file that shrank while read keeps what it had
        total += size_t(got);
    }
    file.bytes.resize(total);  // bytes added after the open are not read
    if (file.error.empty() && before && before->size == total && before == identity_of(input.fd))
        file.identity = before;
    ::close(input.fd);
    return file;
}

} // namespace pc98::host
