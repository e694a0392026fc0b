// Reading a picture file by its DOS name, refusing what no picture can be before reading it all:
// a device or FIFO (a read could wait for ever) and a file larger than
// pictures::max_picture_file_bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace picvu {

struct PictureFile {
    std::vector<uint8_t> bytes;
    std::string error;  // empty when read
};

PictureFile read_picture_file(const std::string& name);

} // namespace picvu
