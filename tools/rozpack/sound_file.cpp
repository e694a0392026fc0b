#include "tools/rozpack/sound_file.h"

#include <sndfile.h>

#include <memory>

namespace rozpack {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

} // namespace

Result<MonoSound> read_sound(const std::string& path)
{
    SF_INFO info{};
    SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
        return Failure{path + ": cannot read it as a sound file (" + sf_strerror(nullptr) + ")"};
    if (info.channels < 1 || info.frames < 0)
        return Failure{path + ": the sound file has no channels"};

    std::vector<double> frames(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_double(file.get(), frames.data(), info.frames);
    if (read != info.frames)
        return Failure{path + ": the sound data is cut short (" + sf_strerror(file.get()) + ")"};

    MonoSound sound;
    sound.rate = info.samplerate;
    sound.samples.resize(size_t(info.frames));
    for (size_t frame = 0; frame < sound.samples.size(); ++frame) {
        double sum = 0;
        for (int channel = 0; channel < info.channels; ++channel)
            sum += frames[frame * size_t(info.channels) + size_t(channel)];
        sound.samples[frame] = sum / info.channels;
    }
    return sound;
}

Status write_pcm8_wav(const std::string& path, int rate, std::span<const int8_t> samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file)
        return Failure{path + ": cannot write it (" + sf_strerror(nullptr) + ")"};
    // A 16-bit value v * 256 becomes the 8-bit value v exactly.
    std::vector<short> wide(samples.begin(), samples.end());
    for (short& value : wide)
        value = short(value * 256);
    if (sf_write_short(file.get(), wide.data(), sf_count_t(wide.size())) != sf_count_t(wide.size()))
        return Failure{path + ": writing failed (" + sf_strerror(file.get()) + ")"};
    return std::nullopt;
}

} // namespace rozpack
