#include "tools/picvu/picture_file.h"

#include "platform/dos.h"
#include "platform/host/input_file.h"
#include "pictures/decode.h"

namespace picvu {

PictureFile read_picture_file(const std::string& name)
{
    pc98::host::InputFile file =
        pc98::dos::read_input(name.c_str(), pictures::max_picture_file_bytes, "a picture file");
    return {std::move(file.bytes), std::move(file.error), file.identity};
}

} // namespace picvu
