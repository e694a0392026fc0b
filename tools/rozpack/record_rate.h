// The rate a record gets: the one asked for (--rate or a manifest's line), else the sound's
// own, brought down to the fastest the sound board plays.
#pragma once
#include <ostream>
#include <string>

#include "tools/rozpack/result.h"

namespace rozpack {

// The fastest rate the sound board plays; a faster input would sound flat on it.
constexpr int highest_board_rate = 44100;

// `asked` 0 means none; `what` names the sound in the note on `notes` and in the message.
Result<int> record_rate(int asked, int own_rate, const std::string& what, std::ostream& notes);

} // namespace rozpack
