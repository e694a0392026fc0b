#include "tools/tovpal/picture_input.h"

#include "pictures/decode.h"
#include "platform/host/input_file.h"

namespace tovpal {

PictureInput read_picture(const std::string& path)
{
    pc98::host::InputFile file = pc98::host::read_input_file(path, pictures::max_picture_file_bytes, "a picture file");
    if (!file.error.empty())
        return {{}, file.error};
    pictures::DecodeResult decoded = pictures::decode_picture(file.bytes);
    if (!decoded)
        return {{}, decoded.error};
    return {std::move(decoded.picture), ""};
}

} // namespace tovpal
