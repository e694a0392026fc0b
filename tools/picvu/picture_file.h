// Reading a picture file by its DOS name, refusing what no picture can be before reading it all:
// a device or FIFO (a read could wait for ever) and a file larger than
// pictures::max_picture_file_bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/input_file.h"

namespace picvu {

struct PictureFile {
    std::vector<uint8_t> bytes;
    std::string error;  // empty when read
    // The file's identity when it stayed the same while it was read: what was made of these
    // bytes may be kept for the run under it.
    std::optional<pc98::host::FileIdentity> identity;
};

PictureFile read_picture_file(const std::string& name);

} // namespace picvu
