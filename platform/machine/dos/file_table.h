// The process's file handles: 0 to 4 are the standard devices (input, output, error, aux,
// printer); the program's files get 5 and up, each naming a host file descriptor.
#pragma once
#include <cstdint>
#include <optional>

namespace pc98::dos {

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
    // The host descriptor of a program file handle, or -1.
    int fd(uint16_t handle) const;
    // Closes the descriptor and frees the handle; false for a handle that names no file.
    bool close(uint16_t handle);
    void close_all();

private:
    int fds_[handle_count];
};

} // namespace pc98::dos
