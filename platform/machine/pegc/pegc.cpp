#include "platform/machine/pegc/pegc.h"

#include <cstring>

namespace pc98 {
namespace {

// Offsets in the register page at E000:0000.
constexpr uint32_t bank_a_low = 0x0004, bank_b_low = 0x0006, mode_register = 0x0100;

// Values written to port 6Ah. Mode changes take effect only after the unlock value, until
// the lock value (the hardware's protection of its extended modes).
constexpr uint8_t lock = 0x06, unlock = 0x07;
constexpr uint8_t colours_16 = 0x20, colours_256 = 0x21, lines_400 = 0x68, lines_480 = 0x69;

} // namespace

// Outside packed-pixel mode the windows show planes this machine does not have.
uint8_t Pegc::read_window(int window, uint32_t offset) const
{
    if (!packed_pixel())
        return 0xFF;
    return screen_.vram()[bank(window) * window_size + offset];
}

void Pegc::write_window(int window, uint32_t offset, uint8_t value)
{
    if (packed_pixel())
        screen_.vram()[bank(window) * window_size + offset] = value;
}

void Pegc::read_window_block(int window, uint32_t offset, uint8_t* destination, uint32_t length) const
{
    if (packed_pixel())
        std::memcpy(destination, &screen_.vram()[bank(window) * window_size + offset], length);
    else
        std::memset(destination, 0xFF, length);
}

void Pegc::write_window_block(int window, uint32_t offset, const uint8_t* source, uint32_t length)
{
    if (packed_pixel())
        screen_.write_vram(bank(window) * window_size + offset, source, length);
}

uint8_t Pegc::read_register(uint32_t offset) const
{
    switch (offset) {
    case bank_a_low: return uint8_t(bank_register_[0]);
    case bank_a_low + 1: return uint8_t(bank_register_[0] >> 8);
    case bank_b_low: return uint8_t(bank_register_[1]);
    case bank_b_low + 1: return uint8_t(bank_register_[1] >> 8);
    case mode_register: return mode_register_;
    default: return 0xFF;
    }
}

void Pegc::write_register(uint32_t offset, uint8_t value)
{
    auto set_low = [value](uint16_t& r) { r = uint16_t((r & 0xFF00) | value); };
    auto set_high = [value](uint16_t& r) { r = uint16_t((r & 0x00FF) | value << 8); };
    switch (offset) {
    case bank_a_low: return set_low(bank_register_[0]);
    case bank_a_low + 1: return set_high(bank_register_[0]);
    case bank_b_low: return set_low(bank_register_[1]);
    case bank_b_low + 1: return set_high(bank_register_[1]);
    case mode_register: mode_register_ = value; return;
    default: return;
    }
}

uint8_t* Pegc::component(uint16_t port) const
{
    PaletteEntry& entry = screen_.palette()[palette_index_];
    switch (port) {
    case 0xAA: return &entry.green;
    case 0xAC: return &entry.red;
    case 0xAE: return &entry.blue;
    default: return nullptr;
    }
}

uint8_t Pegc::read_palette_port(uint16_t port) const
{
    if (port == 0xA8)
        return palette_index_;
    uint8_t* c = component(port);
    return c ? *c : 0xFF;
}

void Pegc::write_palette_port(uint16_t port, uint8_t value)
{
    if (port == 0xA8) {
        palette_index_ = value;
        return;
    }
    if (uint8_t* c = component(port)) {
        *c = value;
        screen_.palette_writes()[palette_index_] = 1;
    }
}

void Pegc::write_mode_port(uint8_t value)
{
    ScreenMode& mode = *screen_.mode();
    switch (value) {
    case lock: mode_unlocked_ = false; return;
    case unlock: mode_unlocked_ = true; return;
    case colours_16: if (mode_unlocked_) mode.colours_256 = 0; return;
    case colours_256: if (mode_unlocked_) mode.colours_256 = 1; return;
    case lines_400: if (mode_unlocked_) mode.lines_480 = 0; return;
    case lines_480: if (mode_unlocked_) mode.lines_480 = 1; return;
    default: return;
    }
}

} // namespace pc98
