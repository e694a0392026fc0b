// Key numbers (scan codes) of the PC-98 keyboard, taken from the hardware's key layout: row by
// row from the top left, ESC = 00h, the digit row 01h-0Dh, Q-row 10h-1Bh, RETURN 1Ch, A-row
// 1Dh-28h, Z-row 29h-33h, SPACE 34h, cursor keys 3Ah-3Dh.
#pragma once
#include <cstdint>
#include <optional>

namespace pc98::scan {

constexpr uint8_t esc = 0x00;
constexpr uint8_t backspace = 0x0E;
constexpr uint8_t return_key = 0x1C;
constexpr uint8_t space = 0x34;
constexpr uint8_t up = 0x3A;
constexpr uint8_t left = 0x3B;
constexpr uint8_t right = 0x3C;
constexpr uint8_t down = 0x3D;
constexpr uint8_t stop = 0x60;

// The key that types this character without SHIFT (a letter's key for both cases): digits,
// letters, space, return (0Dh), ESC (1Bh), tab, backspace and the unshifted symbols
// - ^ \ @ [ ; : ] , . / _. Nothing for other characters.
std::optional<uint8_t> key_for_character(uint8_t character);

} // namespace pc98::scan
