#include "platform/disk/image_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk/disk_error.h"
#include "platform/host/file_lock.h"
#include "platform/host/input_file.h"

namespace pc98::disk {
namespace {

constexpr uint64_t largest_image = 4ull << 30;

std::string failure(const std::string& path, const char* what)
{
    return path + ": " + what + ": " + std::strerror(errno);
}

bool same_file(int descriptor, const std::string& path)
{
    struct stat open{}, named{};
    return fstat(descriptor, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
           open.st_dev == named.st_dev;
}

// A run that writes replaces the file by another of the same name: a lock taken on the file
// it replaced locks nothing, so the lock is taken again on the file the name now gives.
int open_locked(const std::string& path, Access access, const std::function<void(const std::string&)>& waiting,
                int patience_seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(patience_seconds);
    bool told = false;
    for (;;) {
        const auto opened = host::open_input_file(path, largest_image, "a disk image");
        if (!opened.error.empty())
            throw DiskError(path + ": " + opened.error);
        const int descriptor = opened.fd;
        if (access == Access::read_without_lock)
            return descriptor;
        const int kind = access == Access::write ? LOCK_EX : LOCK_SH;
        if (flock(descriptor, kind | LOCK_NB) == 0) {
            if (same_file(descriptor, path))
                return descriptor;
            ::close(descriptor);
            continue;
        }
        if (errno != EWOULDBLOCK) {
            ::close(descriptor);
            throw DiskError(failure(path, "cannot lock"));
        }
        const std::string holder = host::lock_holder(descriptor);
        ::close(descriptor);
        if (std::chrono::steady_clock::now() >= deadline)
            throw DiskError(path + ": in use by " + holder + " (waited " + std::to_string(patience_seconds) + " s)");
        if (!told && waiting) {
            waiting(path + ": in use by " + holder + "; waiting for it");
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<uint8_t> read_all(int descriptor, const std::string& path)
{
    struct stat status{};
    if (fstat(descriptor, &status) != 0)
        throw DiskError(failure(path, "cannot read"));
    std::vector<uint8_t> bytes(size_t(status.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(descriptor, bytes.data() + done, bytes.size() - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw DiskError(failure(path, "cannot read"));
        done += size_t(got);
    }
    return bytes;
}

void write_all(int descriptor, const std::vector<uint8_t>& bytes, const std::string& path)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw DiskError(failure(path, "cannot write"));
        done += size_t(put);
    }
}

} // namespace

ImageFile::ImageFile(std::string path, Access access, const std::function<void(const std::string&)>& waiting,
                     int patience_seconds)
    : path_(std::move(path)), access_(access)
{
    descriptor_ = open_locked(path_, access, waiting, patience_seconds);
    try {
        bytes_ = read_all(descriptor_, path_);
    } catch (...) {
        ::close(descriptor_);
        throw;
    }
}

ImageFile::~ImageFile()
{
    ::close(descriptor_);  // and with it the lock
}

void ImageFile::commit()
{
    if (access_ != Access::write)
        throw DiskError(path_ + ": opened for reading only");
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string temporary = folder + "/." + base + ".XXXXXX";
    const int out = mkstemp(temporary.data());
    if (out < 0)
        throw DiskError(failure(folder, "cannot make a file beside the image"));
    try {
        struct stat status{};
        if (fstat(descriptor_, &status) == 0)
            fchmod(out, status.st_mode & 07777);
        write_all(out, bytes_, temporary);
    } catch (...) {
        ::close(out);
        unlink(temporary.c_str());
        throw;
    }
    try {
        if (::close(out) != 0)
            throw DiskError(failure(temporary, "cannot write"));
        if (rename(temporary.c_str(), path_.c_str()) != 0)
            throw DiskError(failure(path_, "cannot replace"));
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
}

} // namespace pc98::disk
