// Texts for the pack's fields: the user's UTF-8 turned into Shift-JIS (the CP932 mapping).
#pragma once
#include <string>

#include "tools/rozpack/result.h"

namespace rozpack {

// Fails when a character has no Shift-JIS form or the text is not valid UTF-8.
Result<std::string> utf8_to_shift_jis(const std::string& utf8);

} // namespace rozpack
