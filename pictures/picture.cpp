#include "pictures/picture.h"

#include <algorithm>

namespace pictures {

Rgb Picture::colour_at(int x, int y) const
{
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

Picture make_picture(int file_width, int file_height, bool indexed)
{
    Picture picture;
    picture.file_width = file_width;
    picture.file_height = file_height;
    picture.width = std::min(file_width, screen_width);
    picture.height = std::min(file_height, screen_height);
    picture.indexed = indexed;
    size_t count = size_t(picture.width) * picture.height;
    picture.pixels.assign(count * (indexed ? 1 : 3), 0);
    return picture;
}

} // namespace pictures
