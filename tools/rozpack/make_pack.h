// Making a sound pack: each input read, mixed to mono, resampled if asked, turned into 8-bit PCM
// and, for ADPCM, encoded; each record goes to the new pack file as soon as it is made, and the
// pack replaces OUT only when every input has succeeded.
#pragma once
#include <ostream>

#include "tools/rozpack/command_line.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack {

// One record from one input file; a note for the user (such as a rate brought down) goes to
// `notes`.
Result<SoundRecord> make_record(const InputSpec& input, std::ostream& notes);

// Builds and writes the pack; one line per sample on `out`, notes on `notes`.
Status make_pack(const MakeOptions& options, std::ostream& out, std::ostream& notes);

} // namespace rozpack
