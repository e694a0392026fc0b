#include "tools/rozpack/sound_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>

#include "platform/host/input_file.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr size_t block_frames = 16384;

double finite_sample(double x)
{
    if (std::isnan(x))
        return 0.0;
    return std::isinf(x) ? (x > 0 ? 1.0 : -1.0) : x;
}

Status write_wav(SNDFILE* opened, const std::string& path, std::span<const int8_t> samples)
{
    SndfileHandle file(opened);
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

SF_INFO pcm8_info(int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    return info;
}

} // namespace

void SoundInput::Closer::operator()(sf_private_tag* file) const { sf_close(file); }

Result<SoundInput> SoundInput::open(const std::string& path)
{
    const pc98::host::OpenedInput opened = pc98::host::open_input_file(path, max_sound_file_bytes, "a sound file");
    if (opened.fd < 0)
        return Failure{path + ": " + opened.error};
    SF_INFO info{};
    SoundInput input;
    input.file_.reset(sf_open_fd(opened.fd, SFM_READ, &info, SF_TRUE));
    if (!input.file_)
        return Failure{path + ": cannot read it as a sound file (" + sf_strerror(nullptr) + ")"};
    if (info.channels < 1 || info.frames < 0)
        return Failure{path + ": the sound file has no channels"};
    input.path_ = path;
    input.rate_ = info.samplerate;
    input.channels_ = info.channels;
    input.frames_ = uint64_t(info.frames);
    return input;
}

Result<size_t> SoundInput::read(std::span<double> out)
{
    const size_t wanted = size_t(std::min<uint64_t>(out.size(), frames_ - frames_read_));
    interleaved_.resize(std::min(wanted, block_frames) * size_t(channels_));
    size_t done = 0;
    while (done < wanted) {
        const size_t count = std::min(wanted - done, block_frames);
        const sf_count_t got = sf_readf_double(file_.get(), interleaved_.data(), sf_count_t(count));
        if (got != sf_count_t(count))
            return Failure{path_ + ": the sound data is cut short (" + sf_strerror(file_.get()) + ")"};
        for (size_t frame = 0; frame < count; ++frame) {
            double sum = 0;
            for (int channel = 0; channel < channels_; ++channel)
                sum += finite_sample(interleaved_[frame * size_t(channels_) + size_t(channel)]);
            out[done + frame] = sum / channels_;
        }
        done += count;
    }
    frames_read_ += done;
    return done;
}

Result<MonoSound> read_sound(const std::string& path)
{
    Result<SoundInput> input = SoundInput::open(path);
    if (!input)
        return Failure{input.error()};
    MonoSound sound{input->rate(), std::vector<double>(size_t(input->frames()))};
    const Result<size_t> read = input->read(sound.samples);
    if (!read)
        return Failure{read.error()};
    return sound;
}

Status write_pcm8_wav(int fd, const std::string& path, int rate, std::span<const int8_t> samples)
{
    SF_INFO info = pcm8_info(rate);
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file)
        ::close(fd);
    return write_wav(file, path, samples);
}

Status write_pcm8_wav(const std::string& path, int rate, std::span<const int8_t> samples)
{
    SF_INFO info = pcm8_info(rate);
    return write_wav(sf_open(path.c_str(), SFM_WRITE, &info), path, samples);
}

} // namespace rozpack
