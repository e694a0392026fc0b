// The ADPCM encoder against the greedy choice: round-trip SNR (encode, decode) against the 8-bit
// input on speech and music, sox's 4-bit ADPCM of the same input as a yardstick, and encoding
// speed as a multiple of real time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "test_material.h"
#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/pcm8.h"
#include "tools/rozpack/sound_file.h"

namespace {

struct Material {
    std::string name;
    int rate;
    std::vector<int8_t> pcm;  // the 8-bit version every encoder aims at
};

std::vector<Material> all_material()
{
    std::vector<Material> out;
    auto sounds = speech_material();
    for (auto& music : music_material())
        sounds.push_back(music);
    for (const TestSound& sound : sounds)
        out.push_back({sound.name + " " + std::to_string(sound.rate) + " Hz", sound.rate, rozpack::to_pcm8(sound.samples)});
    return out;
}

const std::vector<Material>& material()
{
    static const std::vector<Material> loaded = all_material();
    return loaded;
}

// 10 log10(signal / error) over the input's length.
double snr_db(const std::vector<int8_t>& reference, const std::vector<double>& decoded)
{
    double signal = 0, error = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const double got = i < decoded.size() ? decoded[i] : 0.0;
        signal += double(reference[i]) * reference[i];
        error += (reference[i] - got) * (reference[i] - got);
    }
    return error == 0 ? INFINITY : 10 * std::log10(signal / error);
}

double round_trip_snr(const Material& sound, std::vector<uint8_t> (*encode)(std::span<const int8_t>))
{
    const std::vector<int8_t> decoded = rozpack::decode_adpcm(encode(sound.pcm));
    return snr_db(sound.pcm, std::vector<double>(decoded.begin(), decoded.end()));
}

bool sox_available() { return std::system("sox --version >/dev/null 2>&1") == 0; }

// sox's OKI ADPCM round trip of the same 8-bit input, in the 8-bit scale (sox keeps 12 bits).
double sox_round_trip_snr(const Material& sound)
{
    char directory[] = "/tmp/rozpack_sox_XXXXXX";
    if (!mkdtemp(directory))
        return NAN;
    const std::string in = std::string(directory) + "/in.wav", vox = std::string(directory) + "/out.vox",
                      back = std::string(directory) + "/back.wav";
    double snr = NAN;
    if (!rozpack::write_pcm8_wav(in, sound.rate, sound.pcm)) {
        const std::string encode = "sox " + in + " " + vox + " 2>/dev/null";
        const std::string decode = "sox -r " + std::to_string(sound.rate) + " -e oki-adpcm -b 4 -c 1 " + vox +
                                   " " + back + " 2>/dev/null";
        if (std::system(encode.c_str()) == 0 && std::system(decode.c_str()) == 0)
            if (auto decoded = rozpack::read_sound(back)) {
                for (double& x : decoded->samples)
                    x *= 128.0;
                snr = snr_db(sound.pcm, decoded->samples);
            }
    }
    std::remove(in.c_str());
    std::remove(vox.c_str());
    std::remove(back.c_str());
    rmdir(directory);
    return snr;
}

void print_quality_table()
{
    const bool have_sox = sox_available();
    std::printf("ADPCM round trip SNR against the 8-bit input (dB)\n");
    std::printf("%-30s %8s %8s %8s %8s\n", "material", "greedy", "ours", "gain", "sox vox");
    for (const Material& sound : material()) {
        const double greedy = round_trip_snr(sound, rozpack::encode_adpcm_greedy);
        const double ours = round_trip_snr(sound, rozpack::encode_adpcm);
        char sox_column[32] = "sox not found";
        if (have_sox)
            std::snprintf(sox_column, sizeof sox_column, "%8.2f", sox_round_trip_snr(sound));
        std::printf("%-30s %8.2f %8.2f %+8.2f %s\n", sound.name.c_str(), greedy, ours, ours - greedy, sox_column);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Seconds of sound encoded per second: the multiple of real time.
void encode_benchmark(benchmark::State& state, const Material& sound,
                      std::vector<uint8_t> (*encode)(std::span<const int8_t>))
{
    for (auto _ : state)
        benchmark::DoNotOptimize(encode(sound.pcm));
    state.counters["x_realtime"] = benchmark::Counter(double(sound.pcm.size()) / sound.rate * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void register_benchmarks()
{
    for (const Material& sound : material()) {
        benchmark::RegisterBenchmark(("encode_search/" + sound.name).c_str(),
                                     [&sound](benchmark::State& state) { encode_benchmark(state, sound, rozpack::encode_adpcm); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("encode_greedy/" + sound.name).c_str(),
                                     [&sound](benchmark::State& state) { encode_benchmark(state, sound, rozpack::encode_adpcm_greedy); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    print_quality_table();
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
