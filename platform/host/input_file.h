// Opening and reading a file that someone named, refusing before a byte is read what no such
// file can be: a folder, a device or a FIFO (a read could wait for ever or never end), and a
// file larger than the reader's bound. Every reader of outside input goes through here.
#pragma once
#include <cstdint>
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

struct InputFile {
    std::vector<uint8_t> bytes;
    std::string error;  // as OpenedInput's
};

// The whole file, read through open_input_file; never more than `max_bytes`, even from a file
// that grows while it is read.
InputFile read_input_file(const std::string& path, uint64_t max_bytes, const char* kind);

} // namespace pc98::host
