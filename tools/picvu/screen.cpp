#include "tools/picvu/screen.h"

#include <algorithm>

#include "platform/ports.h"
#include "platform/real_mode.h"

namespace picvu {
namespace {

constexpr uint16_t mode_port = 0x6A;
constexpr uint16_t palette_entry_port = 0xA8, green_port = 0xAA, red_port = 0xAC, blue_port = 0xAE;
constexpr uint16_t register_segment = 0xE000;
constexpr uint16_t bank_a_register = 0x0004, bank_b_register = 0x0006, access_mode_register = 0x0100;
constexpr uint16_t window_a = 0xA800, window_b = 0xB000;
constexpr uint32_t bank_size = 0x8000;

// Visits the screen 64 KB at a time: bank n in the A800 window, bank n + 1 in the B000 one.
template <class Copy>
void for_each_bank(Copy copy)
{
    pc98::poke8(register_segment, access_mode_register, 0x00);  // packed pixels
    for (uint32_t bank = 0; bank * bank_size < screen_bytes; bank += 2) {
        pc98::poke16(register_segment, bank_a_register, uint16_t(bank));
        pc98::poke16(register_segment, bank_b_register, uint16_t(bank + 1));
        uint32_t start = bank * bank_size;
        uint32_t first = std::min(bank_size, screen_bytes - start);
        copy(window_a, start, first);
        if (start + first < screen_bytes)
            copy(window_b, start + first, std::min(bank_size, screen_bytes - start - first));
    }
}

} // namespace

void enter_256_colour_mode()
{
    pc98::out8(mode_port, 0x07);  // unlock the mode register
    pc98::out8(mode_port, 0x21);  // 256 colours
    pc98::out8(mode_port, 0x69);  // 480 lines
}

void write_palette_entry(uint8_t entry, pictures::Rgb colour)
{
    pc98::out8(palette_entry_port, entry);
    pc98::out8(green_port, colour.green);
    pc98::out8(red_port, colour.red);
    pc98::out8(blue_port, colour.blue);
}

pictures::Palette read_palette()
{
    pictures::Palette palette;
    for (int i = 0; i < 256; ++i) {
        pc98::out8(palette_entry_port, uint8_t(i));
        palette[i].green = pc98::in8(green_port);
        palette[i].red = pc98::in8(red_port);
        palette[i].blue = pc98::in8(blue_port);
    }
    return palette;
}

void update_screen(bool read_first, const ScreenChange& change)
{
    uint8_t bytes[bank_size];
    for_each_bank([&](uint16_t window, uint32_t start, uint32_t length) {
        if (read_first)
            pc98::copy_from_real(window, 0, bytes, length);
        else
            std::fill_n(bytes, length, 0);
        change(start, bytes, length);
        pc98::copy_to_real(window, 0, bytes, length);
    });
}

void show_top(std::span<const uint8_t> top)
{
    static constexpr uint8_t zeros[bank_size] = {};
    for_each_bank([&](uint16_t window, uint32_t start, uint32_t length) {
        uint32_t shown = start < top.size() ? std::min(length, uint32_t(top.size() - start)) : 0;
        if (shown > 0)
            pc98::copy_to_real(window, 0, &top[start], shown);
        if (shown < length)
            pc98::copy_to_real(window, uint16_t(shown), zeros, length - shown);
    });
}

} // namespace picvu
