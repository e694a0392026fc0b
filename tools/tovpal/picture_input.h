// Reading a picture file that someone named: a folder, a device, a FIFO or a file of more
// than 64 MB is refused before it is read.
#pragma once
#include <string>

#include "pictures/picture.h"

namespace tovpal {

struct PictureInput {
    pictures::Picture picture;
    std::string error;  // empty when read: why the file gives no picture
};

PictureInput read_picture(const std::string& path);

} // namespace tovpal
