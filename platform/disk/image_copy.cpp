#include "platform/disk/image_copy.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
// Linux shares a file's blocks where the file system can, and copies on a thread while the run
// goes on; other hosts (the browser) copy when the run ends.
#if __has_include(<linux/fs.h>) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#define KERNEL_COPIES 1
#endif

#include "platform/disk/disk_error.h"
#include "platform/disk/write_at.h"

namespace pc98::disk {
namespace {

// Copied a piece at a time, so that a copy no longer wanted stops soon.
constexpr size_t piece = 8 << 20;
using Range = std::pair<size_t, size_t>;  // bytes from, to

// `bytes` into the copy `out` at `at`.
void write_all(int out, std::span<const uint8_t> bytes, size_t at, const std::string& path)
{
    if (!write_at(out, bytes, at))
        throw DiskError(host_failure(path, "cannot write its new copy"));
}

// Bytes `from` to `to` of `image` into the same place of `out`, a fresh file of the image's
// size whose unwritten parts read as zeros. The blocks of zeros an image holds are left holes
// in its copy: an image an emulator's tool made with every block allocated becomes as light
// as one pc98disk makes, and each later run copies only what it holds.
void copy_range(int image, int out, size_t from, size_t to, const std::string& path)
{
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[std::min(piece, to - from)]);  // not cleared: read over
    while (from < to) {
        const ssize_t got = pread(image, buffer.get(), std::min(piece, to - from), off_t(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw DiskError(host_failure(path, "cannot be read"));
        if (!write_leaving_holes(out, {buffer.get(), size_t(got)}, from))
            throw DiskError(host_failure(path, "cannot write its new copy"));
        from += size_t(got);
    }
}

// Where the data of `image` from `at` on, up to `size`, begins and ends, holes skipped:
// {size, size} when only holes are left. Where holes cannot be told, all of it is data.
std::pair<size_t, size_t> next_data(int image, size_t at, size_t size)
{
#ifdef SEEK_DATA
    const off_t data = lseek(image, off_t(at), SEEK_DATA);
    if (data < 0 && errno == ENXIO)
        return {size, size};
    if (data >= 0) {
        const off_t hole = lseek(image, data, SEEK_HOLE);
        return {std::min(size, size_t(data)), hole < 0 ? size : std::min(size, size_t(hole))};
    }
#endif
    (void)image;
    return {at, size};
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

// The parts of the image's `size` bytes that no run covers.
std::vector<Range> unchanged_parts(const std::vector<Extent>& runs, size_t size)
{
    std::vector<Range> parts;
    size_t at = 0;
    for (const Extent& run : runs) {
        if (at < run.file_offset)
            parts.push_back({at, size_t(run.file_offset)});
        at = size_t(run.file_offset + run.length);
    }
    if (at < size)
        parts.push_back({at, size});
    return parts;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The start of a hidden name beside the file: "FOLDER/.NAME".
std::string hidden_beside(const std::string& path) { return folder_of(path) + "/." + path.substr(path.rfind('/') + 1); }

} // namespace

ImageCopy::ImageCopy(int image, size_t size, std::string image_path)
    : image_(image), size_(size), image_path_(std::move(image_path))
{
#if defined(KERNEL_COPIES) && defined(O_TMPFILE)
    // A smaller image is copied when the run ends, its changed parts left out: a floppy's copy
    // costs less than the thread's start, and most of it would be written over.
    constexpr size_t worth_a_thread = 4 << 20;
    // Named at the end through /proc, so it is made unnamed only where /proc can name it.
    if (size_ < worth_a_thread || access("/proc/self/fd", X_OK) != 0)
        return;
    struct stat status{};
    if (fstat(image_, &status) != 0)
        return;
    out_ = open(folder_of(image_path_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, status.st_mode & 07777);
    if (out_ < 0)
        return;  // the file system makes no unnamed files: made named, at the end
    fchmod(out_, status.st_mode & 07777);
    copier_ = std::thread([this] {
        copy({{0, size_}});
        // Begun now, the writeback leaves little for the rename to wait for (a file system may
        // write a file renamed over another first), and the new image reaches the disk sooner.
        sync_file_range(out_, 0, 0, SYNC_FILE_RANGE_WRITE);
    });
#endif
}

ImageCopy::~ImageCopy()
{
    stop_ = true;
    if (copier_.joinable())
        copier_.join();
    if (out_ >= 0)
        ::close(out_);
    if (!named_.empty())
        unlink(named_.c_str());
}

// The image's data in `parts` into the copy, which is given the image's size first so that its
// holes stay holes.
void ImageCopy::copy(const std::vector<Range>& parts)
{
    try {
#ifdef KERNEL_COPIES
        if (ioctl(out_, FICLONE, image_) == 0)
            return;
#endif
        if (ftruncate(out_, off_t(size_)) != 0)
            throw DiskError(host_failure(image_path_, "cannot write its new copy"));
        for (const auto& [from, to] : parts)
            for (size_t at = from; at < to && !stop_;) {
                const auto [data, end] = next_data(image_, at, to);
                const size_t piece_end = std::min(end, data + piece);
                if (data < piece_end)
                    copy_range(image_, out_, data, piece_end, image_path_);
                at = std::max(piece_end, at + 1);
            }
    } catch (const DiskError& error) {
        failed_ = error.what();
    }
}

// A name beside the image for the copy made without one.
void ImageCopy::name_beside_image()
{
    const std::string stem = hidden_beside(image_path_) + "." + std::to_string(getpid()) + ".";
    const std::string link = "/proc/self/fd/" + std::to_string(out_);
    for (int attempt = 0;; ++attempt) {
        const std::string name = stem + std::to_string(attempt);
        if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            named_ = name;
            return;
        }
        if (errno != EEXIST || attempt == 100)
            throw DiskError(host_failure(folder_of(image_path_), "cannot make a file beside the image"));
    }
}

void ImageCopy::replace_image(std::span<const uint8_t> mapped, const std::vector<Extent>& written)
{
    const std::vector<Extent> runs = merged(written);
    if (copier_.joinable()) {
        copier_.join();
    } else {
        std::string name = hidden_beside(image_path_) + ".XXXXXX";
        out_ = mkostemp(name.data(), O_CLOEXEC);
        if (out_ < 0)
            throw DiskError(host_failure(folder_of(image_path_), "cannot make a file beside the image"));
        named_ = name;
        struct stat status{};
        if (fstat(image_, &status) == 0)
            fchmod(out_, status.st_mode & 07777);
        copy(unchanged_parts(runs, size_));
    }
    if (!failed_.empty())
        throw DiskError(failed_);
    for (const Extent& run : runs)
        write_all(out_, mapped.subspan(size_t(run.file_offset), run.length), size_t(run.file_offset), image_path_);
    if (named_.empty())
        name_beside_image();
    const int out = out_;
    out_ = -1;
    if (::close(out) != 0)
        throw DiskError(host_failure(image_path_, "cannot write its new copy"));
    if (rename(named_.c_str(), image_path_.c_str()) != 0)
        throw DiskError(host_failure(image_path_, "cannot replace"));
    named_.clear();
}

} // namespace pc98::disk
