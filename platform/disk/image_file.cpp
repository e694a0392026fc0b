#include "platform/disk/image_file.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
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
            throw DiskError(host_failure(path, "cannot lock"));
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

} // namespace

ImageFile::ImageFile(std::string path, Access access, const std::function<void(const std::string&)>& waiting,
                     int patience_seconds)
    : path_(std::move(path)), access_(access)
{
    descriptor_ = open_locked(path_, access, waiting, patience_seconds);
    struct stat status{};
    if (fstat(descriptor_, &status) != 0) {
        ::close(descriptor_);
        throw DiskError(host_failure(path_, "cannot read"));
    }
    size_ = size_t(status.st_size);
    if (size_ > 0) {
        void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor_, 0);
        if (mapped == MAP_FAILED) {
            ::close(descriptor_);
            throw DiskError(host_failure(path_, "cannot read"));
        }
        mapped_ = static_cast<uint8_t*>(mapped);
    }
    if (access == Access::write)
        copy_ = std::make_unique<ImageCopy>(descriptor_, size_, path_);
}

ImageFile::~ImageFile()
{
    copy_.reset();  // it reads the file until it stops
    if (mapped_)
        munmap(mapped_, size_);
    ::close(descriptor_);  // and with it the lock
}

void ImageFile::commit()
{
    if (access_ != Access::write)
        throw DiskError(path_ + ": opened for reading only");
    if (!copy_)
        throw DiskError(path_ + ": already written back");
    copy_->replace_image(bytes(), written_);
    copy_.reset();
}

} // namespace pc98::disk
