// Extracting a sound pack: every sample written as an 8-bit mono WAV file holding exactly the
// points the player would play (ADPCM decoded by the packs' decoder), an ADPCM sample's own bytes
// beside it, and the manifest that makes the same pack again.
#pragma once
#include <ostream>

#include "tools/rozpack/command_line.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack {

// The pack file at `path`, read and checked whole; messages begin with its name.
Result<SoundPack> read_pack(const std::string& path);

// The signed 8-bit points of a record: the data itself, or the ADPCM decoded.
std::vector<int8_t> sample_points(const SoundRecord& record);

// Checks the whole pack, and that none of the files it would write is there already (a file or
// a link), before it writes any; one line per file on `out`.
Status extract_pack(const ExtractOptions& options, std::ostream& out);

} // namespace rozpack
