// rozpack's peak memory on a 100 MB WAV file, beside the file's size: it streams its input, so
// the peak stays at most twice the file (8-bit points of the sample, one block of input).
// The file is a 16-bit mono tone made here; the program runs as a child, measured alone.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint64_t file_bytes = 100'000'000;

// A 100 MB 16-bit mono WAV at `rate`: a slow sweep under noise, written block by block.
std::string make_wav(const std::string& folder, int rate)
{
    const std::string path = folder + "/big" + std::to_string(rate) + ".wav";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    std::vector<short> block(1 << 16);
    uint32_t seed = 1;
    double phase = 0;
    for (uint64_t done = 0; done < (file_bytes - 44) / 2; done += block.size()) {
        for (size_t i = 0; i < block.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            phase += 2 * M_PI * (200.0 + double((done + i) % 441000) / 441.0) / rate;
            block[i] = short(12000 * std::sin(phase) + double(int32_t(seed) >> 20));
        }
        sf_write_short(file, block.data(), sf_count_t(block.size()));
    }
    sf_close(file);
    return path;
}

// The child's peak resident size in bytes, or 0 when it did not run to a good end.
uint64_t peak_of_run(const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? uint64_t(usage.ru_maxrss) * 1024 : 0;
}

void rozpack_peak_memory(benchmark::State& state, int rate)
{
    char pattern[] = "/tmp/rozpack_memory_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string wav = make_wav(folder, rate);
    const uint64_t size = std::filesystem::file_size(wav);
    uint64_t peak = 0;
    peak_of_run({ROZPACK_PATH, folder + "/out.roz", wav});  // so that the measured run replaces a pack
    for (auto _ : state) {
        peak = peak_of_run({ROZPACK_PATH, folder + "/out.roz", wav});
        if (!peak)
            state.SkipWithError("rozpack failed");
    }
    std::filesystem::remove_all(folder);
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_over_file"] = double(peak) / double(size);  // the bar: at most 2
}

BENCHMARK_CAPTURE(rozpack_peak_memory, wav_44100, 44100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(rozpack_peak_memory, wav_48000_resampled, 48000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
