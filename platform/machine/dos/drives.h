// The machine's drives: PC98_DRIVE_A to PC98_DRIVE_Z each name a host folder or a disk image
// (IMAGE:N for partition N of a hard disk, its first MS-DOS partition by default). A DOS path
// with such a letter reaches it; the working folder is drive A: unless PC98_DRIVE_A names
// another; a path from the root of any other letter ("C:\X") is on a drive that is not ready,
// while a name with a colon that starts no such path ("s:1.mak") is a host file's.
// An image is read when first used and taken for writing (locked against other runs) when
// first written; what the run changes reaches the image file when the run ends (commit). A
// program the run starts in its process shares its drives (Machine::share_drives_of); one
// started as a child process reads an image its parent holds as the image file is, without
// waiting for the parent's lock.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/disk_image.h"

namespace pc98::dos {

struct DrivePath {
    enum class Kind { host, volume, not_ready } kind = Kind::host;
    std::string host;      // Kind::host: the DOS path as the host file services take it
    char letter = 0;       // Kind::volume: the drive
    std::string in_volume; // Kind::volume: the path inside the volume, "\" separated, from its root
    std::string problem;   // Kind::not_ready: why, for a note
};

class Drives {
public:
    // The drives as the environment gives them, read at once; images are opened when used.
    Drives();
    ~Drives();

    DrivePath locate(std::string_view dos_path) const;
    // The volume of a drive, opened for reading, or for writing when `for_writing` (taking the
    // lock). Throws disk::DiskError when it cannot be used so.
    disk::FatVolume& volume(char letter, bool for_writing);
    // The image file of a drive, for host tools (make) that ask for a file's true name.
    std::string image_path(char letter) const;
    // Whether two letters name one volume (one image and partition).
    bool same_volume(char letter, char other) const;

    // Writes every image the run changed; throws disk::DiskError when one cannot be written.
    void commit();
    // PC98_DRIVES_HELD for a child: the images this run holds for writing.
    std::string held_for_child() const;

private:
    std::vector<disk::DiskImage*> written_images() const;

    struct Drive {
        std::string folder;        // a host folder, or
        std::string image;         // an image file, with
        std::optional<int> partition;
        std::shared_ptr<disk::DiskImage> opened;  // shared by the drives that name one image
        disk::FatVolume* volume = nullptr;
        bool writable = false;
        bool held_by_parent = false;
    };
    std::array<Drive, 26> drives_;
};

} // namespace pc98::dos
