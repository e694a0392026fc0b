#include "tools/tovdump/picture_palette.h"

#include "pictures/decode.h"
#include "platform/host/input_file.h"

namespace tovdump {

PicturePalette palette_of_picture(const std::string& path)
{
    const pc98::host::InputFile file = pc98::host::read_input_file(path, pictures::max_picture_file_bytes, "a picture file");
    if (!file.error.empty())
        return {std::nullopt, file.error};
    const pictures::DecodeResult decoded = pictures::decode_picture(file.bytes);
    if (!decoded)
        return {std::nullopt, decoded.error};
    if (!decoded.picture.indexed)
        return {std::nullopt, "is a true-colour picture: it has no palette"};
    ShownPalette shown;
    shown.source = "the palette of " + path;
    for (size_t i = 0; i < decoded.picture.palette.size() && i < 256; ++i) {
        const pictures::Rgb& c = decoded.picture.palette[i];
        shown.colours[i] = {c.red, c.green, c.blue};
        shown.set[i] = true;
    }
    return {shown, ""};
}

} // namespace tovdump
