// The 256-colour graphics of the PC-9821 (PEGC) in packed-pixel mode: two 32 KB windows at
// A800:0000 and B000:0000, each showing the VRAM bank set in its bank register (E000:0004 and
// E000:0006), the mode register E000:0100, the palette ports A8h..AEh and the mode port 6Ah.
// VRAM, palette and the display mode live in the screen file shared between processes.
#pragma once
#include <cstdint>

#include "platform/host/screen_file.h"

namespace pc98 {

class Pegc {
public:
    static constexpr uint32_t window_size = 0x8000;
    static constexpr uint32_t window_a_base = 0xA8000, window_b_base = 0xB0000;
    static constexpr uint32_t register_page = 0xE0000;

    explicit Pegc(ScreenFile& screen) : screen_(screen) {}

    // Memory faces: `offset` within the window (0..7FFFh) or within the register page.
    uint8_t read_window(int window, uint32_t offset) const;
    void write_window(int window, uint32_t offset, uint8_t value);
    // A run of `length` bytes inside one window, as the byte faces would move them.
    void read_window_block(int window, uint32_t offset, uint8_t* destination, uint32_t length) const;
    void write_window_block(int window, uint32_t offset, const uint8_t* source, uint32_t length);
    uint8_t read_register(uint32_t offset) const;
    void write_register(uint32_t offset, uint8_t value);

    // Port faces: A8h palette index, AAh green, ACh red, AEh blue; 6Ah mode.
    uint8_t read_palette_port(uint16_t port) const;
    void write_palette_port(uint16_t port, uint8_t value);
    void write_mode_port(uint8_t value);

    bool packed_pixel() const { return (mode_register_ & 1) == 0; }
    uint8_t bank(int window) const { return uint8_t(bank_register_[window] & 0x0F); }

private:
    uint8_t* component(uint16_t port) const;

    ScreenFile& screen_;
    uint16_t bank_register_[2] = {0, 0};
    uint8_t mode_register_ = 0;  // E000:0100; bit 0 clear = packed pixel
    uint8_t palette_index_ = 0;
    bool mode_unlocked_ = false;
};

} // namespace pc98
