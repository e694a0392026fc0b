// An image record of a graphics pack as a MAG picture: its rectangle at its place on the
// screen, the pixels it does not draw as colour 0, in the palette in force.
#pragma once
#include <string>

#include "pictures/mag_writer.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/pack_reader.h"

namespace tovdump {

// 16 colours when every colour number the record draws is below 16, else 256; `comment` (the
// pack's title) as the comment.
pictures::MagPicture record_as_mag(const PackRecord& record, const PackPalette& palette, const std::string& comment);

} // namespace tovdump
