// Fuzzes what rozpack does with an input sound file: libsndfile's readers of every format it
// knows (found by content), the mix-down to mono, resampling and the 8-bit conversion.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/tools/scratch_folder.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/input_sound.h"
#include "tools/rozpack/resample.h"

namespace {

const std::string& input_path()
{
    static const std::string path = scratch_folder() + "/input";
    return path;
}

constexpr uint64_t most_frames = 1 << 20;  // longer claims are read only as far as the data goes

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (rozpack::write_file_atomically(input_path(), std::span<const uint8_t>(data, size)))
        return 0;
    auto input = rozpack::SoundInput::open(input_path());
    if (!input || input->rate() < 1 || input->rate() > 1000000 || input->frames() > most_frames)
        return 0;
    const int output_rate = size % 2 ? input->rate() : 8000;
    const auto points = rozpack::read_pcm8(*input, output_rate);
    if (points && points->size() != rozpack::resampled_length(input->frames(), input->rate(), output_rate))
        std::abort();
    return 0;
}
