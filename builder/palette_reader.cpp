#include "builder/palette_reader.h"

#include "builder/build_context.h"
#include "platform/ports.h"

namespace builder {
namespace {

constexpr uint16_t palette_index_port = 0xA8;
constexpr uint16_t palette_green_port = 0xAA;
constexpr uint16_t palette_red_port = 0xAC;
constexpr uint16_t palette_blue_port = 0xAE;

Rgb read_entry(uint8_t entry)
{
    pc98::out8(palette_index_port, entry);
    Rgb colour;
    colour.red = pc98::in8(palette_red_port);
    colour.green = pc98::in8(palette_green_port);
    colour.blue = pc98::in8(palette_blue_port);
    return colour;
}

} // namespace

void read_palette(int16_t first, int16_t count)
{
    uint8_t* bytes = context.palette_bytes.data();
    for (int j = 0; j < count; ++j) {
        Rgb colour = read_entry(uint8_t(first + j));
        bytes[3 * j] = colour.red;
        bytes[3 * j + 1] = colour.green;
        bytes[3 * j + 2] = colour.blue;
    }
}

Palette read_palette_registers()
{
    Palette palette;
    for (int e = 0; e < 256; ++e)
        palette[e] = read_entry(uint8_t(e));
    return palette;
}

} // namespace builder
