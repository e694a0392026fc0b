#include "tools/rozpack/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/input_file.h"

namespace rozpack {
namespace {

Failure system_failure(const std::string& what)
{
    return Failure{what + ": " + std::strerror(errno)};
}

bool write_all(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(size_t(written));
    }
    return true;
}

} // namespace

Result<AtomicFile> AtomicFile::create(const std::string& path)
{
    AtomicFile file;
    file.path_ = path;
    file.temporary_ = path + ".XXXXXX";
    file.fd_ = ::mkstemp(file.temporary_.data());
    if (file.fd_ < 0)
        return system_failure("cannot create a file beside " + path);
    file.removal_ = std::make_unique<pc98::host::RemovalOnSignal>(file.temporary_);
    // mkstemp makes the file private; give it the mode an ordinary new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.fd_, 0666 & ~mask);
    return file;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), fd_(other.fd_),
      removal_(std::move(other.removal_))
{
    other.fd_ = -1;
    other.temporary_.clear();
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

Status AtomicFile::write(std::span<const uint8_t> bytes)
{
    if (!write_all(fd_, bytes))
        return system_failure("cannot write " + path_);
    return std::nullopt;
}

Status AtomicFile::commit()
{
    const bool synced = ::fsync(fd_) == 0;
    const int saved_errno = errno;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) {
        errno = synced ? errno : saved_errno;
        return system_failure("cannot write " + path_);
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        return system_failure("cannot rename the finished file to " + path_);
    temporary_.clear();
    removal_.reset();
    return std::nullopt;
}

Status write_file_atomically(const std::string& path, std::span<const uint8_t> bytes)
{
    Result<AtomicFile> file = AtomicFile::create(path);
    if (!file)
        return Failure{file.error()};
    if (Status failed = file->write(bytes))
        return failed;
    return file->commit();
}

Result<std::vector<uint8_t>> read_whole_file(const std::string& path, uint64_t max_bytes, const char* kind)
{
    pc98::host::InputFile file = pc98::host::read_input_file(path, max_bytes, kind);
    if (!file.error.empty())
        return Failure{path + ": " + file.error};
    return std::move(file.bytes);
}

Result<int> create_new_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return Failure{path + " is there already (a file or a link); nothing is replaced"};
    if (fd < 0)
        return system_failure("cannot create " + path);
    return fd;
}

Status write_new_file(const std::string& path, std::span<const uint8_t> bytes)
{
    const Result<int> fd = create_new_file(path);
    if (!fd)
        return Failure{fd.error()};
    const bool written = write_all(*fd, bytes);
    if (::close(*fd) != 0 || !written)
        return Failure{"cannot write " + path};
    return std::nullopt;
}

} // namespace rozpack
