// tovdump's pack reader on arbitrary bytes; what it accepts is also rendered as pictures: whole,
// cropped, indexed, and the contact sheet.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

#include "tools/tovdump/contact_sheet.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/pack_reader.h"
#include "tools/tovdump/record_views.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovdump::PackReadResult read = tovdump::read_pack(std::span<const uint8_t>(data, size));
    if (!read.ok && read.error_offset > size)
        __builtin_trap();  // a fault is always inside the file or at its end
    tovdump::PackPalette palette = tovdump::grey_ramp();
    size_t rendered = 0;  // a few records are enough to reach every path of the rendering
    for (const tovdump::PackRecord& record : read.pack.records) {
        if (++rendered > 3)
            break;
        if (record.kind == tovdump::RecordKind::palette) {
            tovdump::apply_palette_record(record, palette);
            tovdump::render_palette_swatch(record);
        } else {
            const tovdump::ScreenLayer layer = tovdump::decode_record(record);
            tovdump::rgba_picture(layer, palette, tovdump::whole_screen);
            const tovdump::Box box = tovdump::drawn_box(layer).value_or(tovdump::whole_screen);
            tovdump::rgba_picture(layer, palette, box);
            tovdump::indexed_picture(layer, palette, box);
        }
    }
    read.pack.records.resize(std::min<size_t>(read.pack.records.size(), 3));
    const std::vector<tovdump::ShownPalette> palettes = tovdump::palettes_for_records(read.pack, std::nullopt);
    tovdump::contact_sheet(read.pack, palettes);
    return 0;
}
