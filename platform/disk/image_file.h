// An image file for one run: mapped privately (what the run changes stays in this process),
// locked against other runs from the opening on (shared for reading, alone for writing), and
// written back all at once when the run is done: a new file beside it, the image's data (not
// its holes or blocks of zeros) copied into it and the changed parts written over, renamed over the
// image, so that a run stopped at any moment, SIGKILL included, leaves the image either as it
// was or as the run left it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/disk/image_copy.h"
#include "platform/disk/sector_map.h"

namespace pc98::disk {

// read_without_lock: for a run whose parent holds the image for writing, reading the file as
// it was last written.
enum class Access { read, write, read_without_lock };

class ImageFile {
public:
    // Waits for another run's lock, telling `waiting` once, up to `patience_seconds`; throws
    // DiskError when the file cannot be read or stays locked.
    ImageFile(std::string path, Access access, const std::function<void(const std::string&)>& waiting = {},
              int patience_seconds = 60);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const std::string& path() const { return path_; }
    std::span<uint8_t> bytes() { return {mapped_, size_}; }
    // Where the bytes were changed, for commit(); the writers add to it.
    std::vector<Extent>& written() { return written_; }
    // Writes the changes back as described above, once; throws DiskError when it cannot,
    // leaving the image as it was.
    void commit();

private:
    std::string path_;
    Access access_;
    int descriptor_ = -1;
    uint8_t* mapped_ = nullptr;
    size_t size_ = 0;
    std::vector<Extent> written_;
    std::unique_ptr<ImageCopy> copy_;  // for writing: the file that takes the image's place
};

} // namespace pc98::disk
