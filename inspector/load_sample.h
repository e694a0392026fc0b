// Moving one record's data into sample_store through the staging buffer, 32 KB of 8-bit PCM
// a step, ADPCM decoded on the way.
#pragma once

#include "inspector/sound_pack.h"

namespace inspector {

// Called right after the record's listing line, with the pack at its first data byte and
// header.size bytes known to follow. Enters the record in the sample tables (the first 256
// records only) and loads its data when a device is chosen, or moves past it.
void load_sample(const SoundRecordHeader& header);

} // namespace inspector
