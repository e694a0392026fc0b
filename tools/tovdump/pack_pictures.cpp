#include "tools/tovdump/pack_pictures.h"

namespace tovdump {
namespace {

void put_rgba(std::vector<uint8_t>& rgba, size_t pixel, const std::array<uint8_t, 3>& colour)
{
    rgba[pixel * 4] = colour[0];
    rgba[pixel * 4 + 1] = colour[1];
    rgba[pixel * 4 + 2] = colour[2];
    rgba[pixel * 4 + 3] = 255;
}

} // namespace

std::string palette_entries_text(const PackRecord& record)
{
    const int first = record.palette_offset / 3, count = record.palette_length / 3;
    if (count == 0)
        return "no entries";
    return "entries " + std::to_string(first) + "-" + std::to_string((first + count - 1) % 256);
}

PackPalette grey_ramp()
{
    PackPalette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    return palette;
}

void apply_palette_record(const PackRecord& record, PackPalette& palette)
{
    for_each_palette_entry(record, [&](int entry, const std::array<uint8_t, 3>& colour) { palette[entry] = colour; });
}

std::vector<uint8_t> render_palette_swatch(const PackRecord& record)
{
    PackPalette set{};
    std::array<bool, 256> is_set{};
    for_each_palette_entry(record, [&](int entry, const std::array<uint8_t, 3>& colour) {
        set[entry] = colour;
        is_set[entry] = true;
    });
    std::vector<uint8_t> rgba(size_t(swatch_side) * swatch_side * 4, 0);
    for (int y = 0; y < swatch_side; ++y)
        for (int x = 0; x < swatch_side; ++x) {
            int entry = (y / swatch_cell) * 16 + x / swatch_cell;
            if (is_set[entry])
                put_rgba(rgba, size_t(y) * swatch_side + x, set[entry]);
        }
    return rgba;
}

} // namespace tovdump
