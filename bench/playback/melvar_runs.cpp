#include "melvar_runs.h"

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "inspector/melvar.h"
#include "platform/host/audio/mixed_output.h"
#include "platform/program.h"

namespace playback_bench {
namespace {

std::filesystem::path scratch;

void put16(std::ofstream& out, uint16_t v)
{
    out.put(char(v & 0xFF));
    out.put(char(v >> 8));
}

} // namespace

std::string scratch_path(const std::string& name)
{
    if (scratch.empty()) {
        std::string path = (std::filesystem::temp_directory_path() / "melvar-playback-bench-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        scratch = path;
        std::filesystem::current_path(scratch);
        std::atexit([] { std::filesystem::remove_all(scratch); });
    }
    return (scratch / name).string();
}

// The pack format: "ROZ", five zero bytes, 32 bytes of author; then per record the format
// byte, 16 bytes of source name, the rate (16 bits) and the size (32 bits), and the data.
void write_pack(const std::string& path, const std::vector<PackSample>& samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write("ROZ\0\0\0\0\0", 8);
    const char author[32] = "bench";
    out.write(author, sizeof author);
    for (const PackSample& sample : samples) {
        out.put(0);  // 8-bit PCM
        const char name[16] = "tone";
        out.write(name, sizeof name);
        put16(out, sample.rate);
        put16(out, uint16_t(sample.data.size()));
        put16(out, uint16_t(sample.data.size() >> 16));
        out.write(reinterpret_cast<const char*>(sample.data.data()), std::streamsize(sample.data.size()));
    }
}

int run_melvar(const std::vector<std::string>& arguments, const std::string& keys, const std::string& audio)
{
    const std::string key_path = scratch_path("keys.txt");
    std::ofstream(key_path) << keys;
    pc98::Settings settings;
    settings.audio = audio;
    settings.key_script = key_path;
    return run_melvar_with_settings(arguments, settings);
}

int run_melvar_with_settings(const std::vector<std::string>& arguments, pc98::Settings settings)
{
    std::string console;
    settings.console_capture = &console;
    settings.sound_output = pc98::open_mixed_output;
    return pc98::run_program(settings, [&] { inspector::melvar(arguments); });
}

Wav read_wav(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Wav wav;
    if (!file)
        return wav;
    std::vector<double> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    wav.rate = info.samplerate;
    for (size_t i = 0; i < frames.size(); i += size_t(info.channels))
        wav.left.push_back(frames[i]);
    return wav;
}

} // namespace playback_bench
