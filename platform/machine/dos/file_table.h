// The process's file handles: 0 to 4 are the standard devices (input, output, error, aux,
// printer); the program's files get 5 and up, each naming a host file descriptor or a file of
// a drive's volume.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc98::dos {

// A file of a drive's volume opened by the program: its bytes are held while it is open, and
// every write is made in the volume at once, so that a full disk gives a short write.
struct VolumeFile {
    char drive;
    std::string path;            // in the volume
    std::vector<uint8_t> bytes;
    uint32_t position = 0;
    bool writable = false;
};

class FileTable {
public:
    static constexpr int handle_count = 20;  // as with FILES=20
    static constexpr int first_file_handle = 5;

    FileTable();
    ~FileTable() { close_all(); }
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // The lowest free handle now names `fd`; nullopt when all are taken (fd left open).
    std::optional<uint16_t> add(int fd);
    std::optional<uint16_t> add(std::unique_ptr<VolumeFile> file);
    // The host descriptor of a program file handle, or -1 (for a volume's file too).
    int fd(uint16_t handle) const;
    // The volume's file of a handle, or null.
    VolumeFile* volume_file(uint16_t handle) const;
    // Closes the descriptor and frees the handle; false for a handle that names no file.
    bool close(uint16_t handle);
    void close_all();

private:
    std::optional<uint16_t> free_handle() const;

    int fds_[handle_count];
    std::unique_ptr<VolumeFile> volume_files_[handle_count];
};

} // namespace pc98::dos
