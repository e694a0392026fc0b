#include "builder/palette_reader.h"

#include "builder/build_context.h"
#include "platform/ports.h"

namespace builder {
namespace {

constexpr uint16_t palette_index_port = 0xA8;
constexpr uint16_t palette_green_port = 0xAA;
constexpr uint16_t palette_red_port = 0xAC;
constexpr uint16_t palette_blue_port = 0xAE;

} // namespace

void read_palette(int16_t first, int16_t count)
{
    uint8_t* bytes = context.palette_bytes.data();
    for (int j = 0; j < count; ++j) {
        pc98::out8(palette_index_port, uint8_t(first + j));
        bytes[3 * j] = pc98::in8(palette_red_port);
        bytes[3 * j + 1] = pc98::in8(palette_green_port);
        bytes[3 * j + 2] = pc98::in8(palette_blue_port);
    }
}

} // namespace builder
