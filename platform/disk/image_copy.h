// The file that takes an image's place when a run has written it: made beside the image, the
// image's data copied into it (its blocks shared where the file system can, its holes and
// blocks of zeros left holes), the run's changes written over it, and renamed over the image. A large image's copy
// begins on a thread of its own as soon as the image is opened for writing, while the run goes
// on, into a file without a name where the host allows it, so that a run killed on the way
// leaves nothing behind; a small one (a floppy) is copied when the run ends, its changed parts
// left out.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/disk/sector_map.h"

namespace pc98::disk {

class ImageCopy {
public:
    // `image` is open, of `size` bytes, and locked for the run by the caller; it is only read,
    // and must stay open while this lives.
    ImageCopy(int image, size_t size, std::string image_path);
    // A copy that never took the image's place is stopped and removed.
    ~ImageCopy();
    ImageCopy(const ImageCopy&) = delete;
    ImageCopy& operator=(const ImageCopy&) = delete;

    // The image as the run leaves it, `mapped`, of which the parts `written` changed, put in
    // the image's place; throws DiskError, leaving the image as it was.
    void replace_image(std::span<const uint8_t> mapped, const std::vector<Extent>& written);

private:
    void copy(const std::vector<std::pair<size_t, size_t>>& parts);
    void name_beside_image();

    int image_;
    size_t size_;
    std::string image_path_;
    int out_ = -1;
    std::string named_;  // the copy's name beside the image, once it has one
    std::atomic<bool> stop_{false};
    std::string failed_;  // what the copy could not do; the copier's until it is joined
    std::thread copier_;
};

} // namespace pc98::disk
