#include "platform/machine/keyboard/scan_codes.h"

#include <array>
#include <string_view>

namespace pc98::scan {

namespace {

// Each row of the layout: its first key number and the characters of its keys, left to right.
struct Row {
    uint8_t first;
    std::string_view keys;
};
constexpr std::array<Row, 5> rows{{
    {0x01, "1234567890-^\\"},
    {0x10, "QWERTYUIOP@["},
    {0x1D, "ASDFGHJKL;:]"},
    {0x29, "ZXCVBNM,./_"},
    {0x34, " "},
}};

} // namespace

std::optional<uint8_t> key_for_character(uint8_t character) {
    switch (character) {
    case 0x1B: return esc;
    case 0x08: return backspace;
    case 0x09: return uint8_t(0x0F);
    case 0x0D: return return_key;
    }
    if (character >= 'a' && character <= 'z') character = uint8_t(character - 'a' + 'A');
    for (const Row& row : rows) {
        size_t at = row.keys.find(char(character));
        if (at != std::string_view::npos) return uint8_t(row.first + at);
    }
    return std::nullopt;
}

} // namespace pc98::scan
