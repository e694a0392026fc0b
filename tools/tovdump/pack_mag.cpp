#include "tools/tovdump/pack_mag.h"

#include "codec/geometry.h"
#include "tools/tovdump/record_views.h"

namespace tovdump {

pictures::MagPicture record_as_mag(const PackRecord& record, const PackPalette& palette, const std::string& comment)
{
    const ScreenLayer layer = decode_record(record);
    pictures::MagPicture mag;
    mag.x1 = record.rect.x1, mag.y1 = record.rect.y1, mag.x2 = record.rect.x2, mag.y2 = record.rect.y2;
    for (int y = mag.y1; y <= mag.y2; ++y)
        for (int x = mag.x1; x <= mag.x2; ++x) {
            size_t at = size_t(y) * codec::screen_width + x;
            uint8_t number = layer.drawn[at] ? layer.colours[at] : 0;
            mag.numbers.push_back(number);
            mag.colours_256 = mag.colours_256 || number >= 16;
        }
    for (size_t i = 0; i < palette.size(); ++i)
        mag.palette[i] = palette[i];
    mag.user = "tovdump";
    mag.comment = comment;
    return mag;
}

} // namespace tovdump
