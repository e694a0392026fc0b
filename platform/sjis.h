// Messages are written in the source as UTF-8 and printed as Shift-JIS (the CP932 mapping,
// which alone maps U+FF5E "～" to 81 60). sjis() converts once and keeps the result for the run.
#pragma once

namespace pc98 {

// The Shift-JIS bytes of a UTF-8 text, zero-terminated; the pointer stays valid for the run.
const char* sjis(const char* utf8);

} // namespace pc98
