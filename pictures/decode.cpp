#include "pictures/decode.h"

#include "pictures/bmp_reader.h"
#include "pictures/gif_reader.h"
#include "pictures/mag_reader.h"
#include "pictures/maki_reader.h"
#include "pictures/pi_reader.h"
#include "pictures/pic_reader.h"
#include "pictures/png_reader.h"

namespace pictures {

DecodeResult decode_picture(std::span<const uint8_t> bytes)
{
    DecodeResult result;
    if (is_png(bytes))
        result = decode_png(bytes);
    else if (is_gif(bytes))
        result = decode_gif(bytes);
    else if (is_bmp(bytes))
        result = decode_bmp(bytes);
    else if (is_mag(bytes))
        result = decode_mag(bytes);
    else if (is_maki(bytes))
        result = decode_maki(bytes);
    else if (is_pi(bytes))
        result = decode_pi(bytes);
    else if (is_pic(bytes))
        result = decode_pic(bytes);
    else
        return {{}, "not a PNG, GIF, BMP, MAG, MAKI01, Pi or PIC picture"};
    if (result && (result.picture.width == 0 || result.picture.height == 0))
        return {{}, "the picture has no pixels"};
    return result;
}

} // namespace pictures
