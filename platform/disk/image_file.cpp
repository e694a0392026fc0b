#include "platform/disk/image_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
// Linux copies and shares a file's blocks in the kernel; other hosts (the browser) write them.
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#define KERNEL_COPIES 1
#endif
#include <sys/file.h>
#include <sys/mman.h>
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
            throw DiskError(path + ": " + opened.error, DosFault::not_ready);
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


// Bytes `from` to `to` of the mapping into the same place of `out`.
void write_part(int out, std::span<const uint8_t> mapped, size_t from, size_t to, const std::string& path)
{
    while (from < to) {
        const ssize_t put = pwrite(out, mapped.data() + from, to - from, off_t(from));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw DiskError(failure(path, "cannot write"));
        from += size_t(put);
    }
}

// Bytes `from` to `to` of the image file into the same place of `out`, copied by the kernel
// where it can (copy_file_range), else written from the mapping, which holds the file's own
// bytes wherever the run did not change them.
void copy_part(int image, int out, std::span<const uint8_t> mapped, size_t from, size_t to, const std::string& path)
{
    off_t out_at = off_t(from);
#ifdef KERNEL_COPIES
    off_t in_at = off_t(from);
    while (size_t(in_at) < to) {
        const ssize_t copied = copy_file_range(image, &in_at, out, &out_at, to - size_t(in_at), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
    }
#else
    (void)image;
#endif
    write_part(out, mapped, size_t(out_at), to, path);
}

// The changed parts, sorted, each run of touching parts as one.
std::vector<Extent> merged(std::vector<Extent> written)
{
    std::sort(written.begin(), written.end(), [](auto& a, auto& b) { return a.file_offset < b.file_offset; });
    std::vector<Extent> runs;
    for (const Extent& part : written) {
        if (!runs.empty() && part.file_offset <= runs.back().file_offset + runs.back().length) {
            const uint64_t end = std::max<uint64_t>(runs.back().file_offset + runs.back().length,
                                                    part.file_offset + part.length);
            runs.back().length = uint32_t(end - runs.back().file_offset);
        } else {
            runs.push_back(part);
        }
    }
    return runs;
}

// The image as the run leaves it into `out`: the file's blocks shared where the file system
// can (FICLONE) and the changed parts written over them, else the unchanged parts copied and
// the changed ones written.
void write_image(int image, int out, std::span<const uint8_t> mapped, const std::vector<Extent>& written,
                 const std::string& path)
{
    const auto runs = merged(written);
#ifdef KERNEL_COPIES
    const bool cloned = ioctl(out, FICLONE, image) == 0;
#else
    const bool cloned = false;
#endif
    size_t at = 0;
    for (const Extent& run : runs) {
        if (!cloned)
            copy_part(image, out, mapped, at, size_t(run.file_offset), path);
        write_part(out, mapped, size_t(run.file_offset), size_t(run.file_offset + run.length), path);
        at = size_t(run.file_offset + run.length);
    }
    if (!cloned)
        copy_part(image, out, mapped, at, mapped.size(), path);
}

} // namespace

ImageFile::ImageFile(std::string path, Access access, const std::function<void(const std::string&)>& waiting,
                     int patience_seconds)
    : path_(std::move(path)), access_(access)
{
    descriptor_ = open_locked(path_, access, waiting, patience_seconds);
    struct stat status{};
    if (fstat(descriptor_, &status) != 0) {
        ::close(descriptor_);
        throw DiskError(failure(path_, "cannot read"));
    }
    size_ = size_t(status.st_size);
    if (size_ == 0)
        return;
    void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor_, 0);
    if (mapped == MAP_FAILED) {
        ::close(descriptor_);
        throw DiskError(failure(path_, "cannot read"));
    }
    mapped_ = static_cast<uint8_t*>(mapped);
}

ImageFile::~ImageFile()
{
    if (mapped_)
        munmap(mapped_, size_);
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
        write_image(descriptor_, out, bytes(), written_, temporary);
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
