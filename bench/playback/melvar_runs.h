// melvar run in-process on the machine for the benchmarks: a sound pack and a key script in a
// scratch directory, the sound written to a WAV file (or dropped), the result read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/settings.h"

namespace playback_bench {

struct PackSample {
    std::vector<int8_t> data;
    uint16_t rate = 16540;
};

// The scratch directory (made once, removed at exit); the process works inside it.
std::string scratch_path(const std::string& name);

void write_pack(const std::string& path, const std::vector<PackSample>& samples);

// Runs melvar with `arguments` and the key script text; `audio` is the machine's sound setting
// ("none" or "wav:FILE"). The value is melvar's exit code.
int run_melvar(const std::vector<std::string>& arguments, const std::string& keys, const std::string& audio);

// The same with the machine's settings as given (console output is dropped).
int run_melvar_with_settings(const std::vector<std::string>& arguments, pc98::Settings settings);

struct Wav {
    std::vector<double> left;  // full scale 1
    double rate = 0;
};
Wav read_wav(const std::string& path);

} // namespace playback_bench
