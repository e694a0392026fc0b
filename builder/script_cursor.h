// Reading the build script at `cursor`. Nothing here reads past the zero byte that follows the
// script: scans stop at the script's end, and bytes beyond it read as zero.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace builder {

// The byte `ahead` bytes past the cursor, 0 at and beyond the end of the script.
uint8_t peek(uint32_t ahead = 0);
bool at_script_end();
bool at_digit();
bool is_white_space(uint8_t byte);

void skip_white_space();
// Moves the cursor to the next `byte`; false (cursor at the end) when none follows.
bool scan_to(uint8_t byte);
// Whether the ":" at `colon` is a drive's ("B:\TITLE.PNG"), part of the name that begins at
// `name_start` and no separator of a name list's positions: the name's one ASCII letter stands
// right before it, and "\" or "/" follows it.
bool is_drive_colon(uint32_t name_start, uint32_t colon);
// Steps over one byte, whatever it is, but never over the end of the script.
void step_over_byte();
// Steps over a CR and the byte after it, stopping at the end of the script.
void step_over_line_end();
// The bytes at the cursor spell `word`.
bool at_keyword(std::string_view word);
// The bytes from the script's byte `position` on spell `word`.
bool keyword_at(uint32_t position, std::string_view word);

// Decimal digits into a signed 16-bit value, wrapping modulo 65536; the cursor stops on the
// first byte that is not a digit.
int16_t parse_number();
// Where a part of the script fails, and what was expected there (for diagnostics.h).
struct ScriptFault {
    uint32_t at = 0;
    std::string text;
};

// x1,y1,x2,y2 into current_rect. On success the cursor stands on the ":" that follows and the
// value is empty; otherwise it tells where the rectangle went wrong.
std::optional<ScriptFault> parse_rectangle();

} // namespace builder
