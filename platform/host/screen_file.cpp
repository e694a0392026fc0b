#include "platform/host/screen_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/host/file_lock.h"

namespace pc98 {
namespace {

// File layout: one 4 KB header page (magic, then the mode, and at 64 the palette's write
// marks), the VRAM, then the palette.
constexpr char magic[8] = {'P', 'C', '9', '8', 'S', 'C', 'R', '1'};
constexpr size_t header_size = 4096;
constexpr size_t mode_offset = sizeof magic;
constexpr size_t palette_writes_offset = 64;
constexpr size_t palette_offset = header_size + ScreenFile::vram_size;
constexpr size_t file_size = palette_offset + 256 * sizeof(PaletteEntry);
static_assert(sizeof(PaletteEntry) == 3);
static_assert(mode_offset + sizeof(ScreenMode) <= palette_writes_offset && palette_writes_offset + 256 <= header_size);

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("screen file " + path + ": " + reason);
}

// Only an empty file or one that holds a screen is taken: anything else (a disk image that
// begins with zero bytes, a picture, a document) is never overwritten.
bool foreign_content(int fd, off_t size)
{
    if (size == 0)
        return false;
    char head[sizeof magic] = {};
    if (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head))
        return true;
    return std::memcmp(head, magic, sizeof magic) != 0;
}

} // namespace

std::unique_ptr<ScreenFile> ScreenFile::open(const std::string& path, Use use)
{
    // Never waiting on a FIFO or a device that the name might be.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        fail(path, std::strerror(errno));
    struct stat status;
    if (fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        fail(path, std::strerror(error));
    }
    if (!S_ISREG(status.st_mode) || foreign_content(fd, status.st_size)) {
        close(fd);
        fail(path, "not a screen file");
    }
    // Two runs drawing on one screen would capture each other's pictures.
    if (use == Use::locked) {
        if (std::optional<std::string> holder = host::lock_file(fd)) {
            close(fd);
            fail(path, "in use by " + *holder + ": runs at the same time need a PC98_SCREEN each");
        }
    }
    if (size_t(status.st_size) < file_size && ftruncate(fd, file_size) != 0) {
        int error = errno;
        close(fd);
        fail(path, std::strerror(error));
    }
    void* mapping = mmap(nullptr, file_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
        int error = errno;
        close(fd);
        fail(path, std::strerror(error));
    }
    std::memcpy(mapping, magic, sizeof magic);
    return std::unique_ptr<ScreenFile>(new ScreenFile(path, fd, mapping, file_size));
}

ScreenFile::ScreenFile(std::string path, int fd, void* mapping, size_t size)
    : path_(std::move(path)), fd_(fd), mapping_(mapping), size_(size),
      vram_(static_cast<uint8_t*>(mapping) + header_size),
      palette_(reinterpret_cast<PaletteEntry*>(static_cast<uint8_t*>(mapping) + palette_offset)),
      mode_(reinterpret_cast<ScreenMode*>(static_cast<uint8_t*>(mapping) + mode_offset)),
      palette_writes_(static_cast<uint8_t*>(mapping) + palette_writes_offset)
{
}

ScreenFile::~ScreenFile()
{
    munmap(mapping_, size_);
    close(fd_);
}

// Whatever the file does not take (a full disk, say) goes through the mapping, as it always
// could.
void ScreenFile::write_vram(uint32_t offset, const uint8_t* source, uint32_t length)
{
    while (length > 0) {
        ssize_t written = pwrite(fd_, source, length, off_t(header_size + offset));
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            std::memcpy(vram_ + offset, source, length);
            return;
        }
        offset += uint32_t(written);
        source += written;
        length -= uint32_t(written);
    }
}

} // namespace pc98
