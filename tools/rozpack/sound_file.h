// Sound files through libsndfile: any format it reads, mixed down to mono; 8-bit WAV written.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/rozpack/result.h"

namespace rozpack {

struct MonoSound {
    int rate = 0;
    std::vector<double> samples;  // full scale is -1..1 (a 16-bit value v reads as v / 32768)
};

// The file's frames, each the mean of its channels.
Result<MonoSound> read_sound(const std::string& path);

// An unsigned 8-bit mono WAV holding exactly the signed 8-bit values.
Status write_pcm8_wav(const std::string& path, int rate, std::span<const int8_t> samples);

} // namespace rozpack
