// Shift-JIS bytes as Unicode characters, through the CP932 mapping; a byte that starts no
// character becomes U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace tovdump {

std::u32string shift_jis_characters(std::string_view shift_jis);

} // namespace tovdump
