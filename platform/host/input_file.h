// Opening and reading a file that someone named, refusing before a byte is read what no such
// file can be: a folder, a device or a FIFO (a read could wait for ever or never end), and a
// file larger than the reader's bound. Every reader of outside input goes through here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc98::host {

struct OpenedInput {
    int fd = -1;        // blocking, close-on-exec; the caller closes it
    uint64_t size = 0;  // its size when opened
    std::string error;  // empty when opened; else what follows the name: "is a folder"
};

// `kind` names what the file should be, for the size message: "a key script".
OpenedInput open_input_file(const std::string& path, uint64_t max_bytes, const char* kind);

// What the host knows of a file: its device, inode, size and last change (of the data or the
// inode). Equal identities name the same, unchanged bytes.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t changed_ns = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct InputFile {
    std::vector<uint8_t> bytes;
    std::string error;  // as OpenedInput's
    // The file's identity when it stayed the same while it was read: what is made of these
    // bytes may be kept for the run under it.
    std::optional<FileIdentity> identity;
};

// The whole file, read through open_input_file; never more than `max_bytes`, even from a file
// that grows while it is read.
InputFile read_input_file(const std::string& path, uint64_t max_bytes, const char* kind);

} // namespace pc98::host
