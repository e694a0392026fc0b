#include "tools/tovdump/picture_palette.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "pictures/decode.h"

namespace tovdump {

PicturePalette palette_of_picture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {std::nullopt, "cannot be read"};
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const pictures::DecodeResult decoded = pictures::decode_picture(bytes);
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
