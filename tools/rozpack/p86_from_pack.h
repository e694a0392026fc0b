// A pack's samples written as a P86 bank, for games that play the 86 board's PCM driver: sample
// i becomes entry i, ADPCM decoded and resampled to the bank's 16540 Hz. The bank replaces OUT
// only when it is whole.
#pragma once
#include <ostream>

#include "tools/rozpack/command_line.h"

namespace rozpack {

// One line per entry on `out`; notes (an empty sample) on `notes`.
Status write_p86_from_pack(const P86Options& options, std::ostream& out, std::ostream& notes);

} // namespace rozpack
