// Making a sound pack: each input read, mixed to mono, resampled if asked, turned into 8-bit PCM
// and, for ADPCM, encoded; the pack is written only when every input has succeeded.
#pragma once
#include <ostream>

#include "tools/rozpack/command_line.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack {

// One record from one input file.
Result<SoundRecord> make_record(const InputSpec& input);

// The records of all inputs, in order; the first failure ends it.
Result<std::vector<SoundRecord>> make_records(const MakeOptions& options);

// Builds and writes the pack; one line per sample on `out`.
Status make_pack(const MakeOptions& options, std::ostream& out);

} // namespace rozpack
