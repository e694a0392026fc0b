// Messages are written in the source as UTF-8 and printed as Shift-JIS (the CP932 mapping,
// which alone maps U+FF5E "～" to 81 60). sjis() converts once and keeps the result for the run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc98 {

// The first byte of a two-byte Shift-JIS character (81-9F, E0-FC).
constexpr bool is_sjis_lead_byte(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The Shift-JIS bytes of a UTF-8 text, zero-terminated; the pointer stays valid for the run.
const char* sjis(const char* utf8);

// The Shift-JIS form of outside text (a script line saved as UTF-8, say), converted afresh;
// nothing when it is not UTF-8 or holds a character Shift-JIS has no form for.
std::optional<std::string> sjis_of(std::string_view utf8);

} // namespace pc98
