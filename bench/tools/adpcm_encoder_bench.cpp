// The ADPCM encoder against the greedy choice and against the best any code sequence reaches:
// round-trip SNR (encode, decode) against the 8-bit input on speech, music, chords of sawtooth
// and square waves and white noise, sox's 4-bit ADPCM of the same input as a yardstick, the gap
// to the least error (found by trying every decoder state at every sample, on the first quarter
// second: the search is slow), and encoding speed as a multiple of real time. White noise, which
// jumps almost everywhere, is the search's worst case for speed, and held to every bar but the gain.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "test_material.h"
#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/adpcm_least_error.h"
#include "tools/rozpack/pcm8.h"
#include "tools/rozpack/sound_file.h"

namespace {

struct Material {
    std::string name;
    int rate;
    std::vector<int8_t> pcm;  // the 8-bit version every encoder aims at
    bool noise = false;  // held to no gain over the greedy choice
};

std::vector<Material> all_material()
{
    std::vector<Material> out;
    auto sounds = speech_material();
    for (auto& music : music_material())
        sounds.push_back(music);
    for (auto& chord : harsh_material())
        sounds.push_back(chord);
    for (const TestSound& sound : sounds)
        out.push_back({sound.name + " " + std::to_string(sound.rate) + " Hz", sound.rate, rozpack::to_pcm8(sound.samples)});
    const TestSound noise = white_noise();
    out.push_back({noise.name + " " + std::to_string(noise.rate) + " Hz", noise.rate, rozpack::to_pcm8(noise.samples), true});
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

struct RoundTrip {
    double snr_db;
    double x_realtime;  // seconds of sound encoded per second
};

RoundTrip round_trip(const Material& sound, std::vector<uint8_t> (*encode)(std::span<const int8_t>))
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<uint8_t> codes = encode(sound.pcm);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::vector<int8_t> decoded = rozpack::decode_adpcm(codes);
    return {snr_db(sound.pcm, std::vector<double>(decoded.begin(), decoded.end())),
            double(sound.pcm.size()) / sound.rate / seconds};
}

uint64_t squared_error(std::span<const int8_t> target, const std::vector<int8_t>& decoded)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < target.size(); ++i)
        sum += uint64_t((target[i] - decoded[i]) * (target[i] - decoded[i]));
    return sum;
}

// How far the search ends from the least error on the sound's first quarter second, in dB.
double gap_to_best_db(const Material& sound)
{
    const std::span<const int8_t> clip(sound.pcm.data(), std::min(sound.pcm.size(), size_t(sound.rate / 4)));
    const uint64_t best = rozpack::least_adpcm_error(clip);
    const uint64_t ours = squared_error(clip, rozpack::decode_adpcm(rozpack::encode_adpcm(clip)));
    return ours == best ? 0.0 : 10 * std::log10(double(ours) / double(best));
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

void add_to_list(std::string& list, const std::string& name)
{
    if (!list.empty())
        list += ", ";
    list += name;
}

void print_quality_table()
{
    const bool have_sox = sox_available();
    std::printf("ADPCM round trip SNR against the 8-bit input (dB), the gap to the best any codes reach (dB, first\n"
                "quarter second), and encoding speed (x real time)\n");
    std::printf("%-30s %8s %8s %8s %8s %8s %9s %9s %8s\n", "material", "greedy", "ours", "gain", "gap", "sox vox",
                "greedy x", "ours x", "time");
    bool fast_enough = true;
    std::string short_of_best, speech_short_of_best, short_of_gain;
    bool speech_44100 = false;
    for (const Material& sound : material()) {
        const RoundTrip greedy = round_trip(sound, rozpack::encode_adpcm_greedy);
        const RoundTrip ours = round_trip(sound, rozpack::encode_adpcm);
        const double gap = gap_to_best_db(sound);
        char sox_column[32] = "  no sox";
        if (have_sox)
            std::snprintf(sox_column, sizeof sox_column, "%8.2f", sox_round_trip_snr(sound));
        // time: how many times the greedy choice's time the search takes.
        std::printf("%-30s %8.2f %8.2f %+8.2f %8.2f %s %9.0f %9.1f %7.1fx\n", sound.name.c_str(), greedy.snr_db,
                    ours.snr_db, ours.snr_db - greedy.snr_db, gap, sox_column, greedy.x_realtime, ours.x_realtime,
                    greedy.x_realtime / ours.x_realtime);
        if (gap > 0.1)
            add_to_list(short_of_best, sound.name);
        const bool speech_at_44100 = sound.name.starts_with("speech") && sound.rate == 44100;
        speech_44100 = speech_44100 || speech_at_44100;
        if (speech_at_44100 && gap > 0.05)
            add_to_list(speech_short_of_best, sound.name);
        fast_enough = fast_enough && (sound.rate != 44100 || ours.x_realtime >= 20);
        if (sound.noise)
            continue;
        // Speech at 44100 Hz, where the greedy choice is already near, is held to its gap instead.
        if (!speech_at_44100 && ours.snr_db - greedy.snr_db < 0.8)
            add_to_list(short_of_gain, sound.name);
    }
    std::printf("bar: 20x real time or more at 44100 Hz: %s\n", fast_enough ? "met" : "NOT met");
    std::printf("bar: within 0.1 dB of the best possible on every material: %s%s\n",
                short_of_best.empty() ? "met" : "NOT met on ", short_of_best.c_str());
    std::printf("bar: a gain of 0.8 dB or more on every material but white noise and speech at 44100 Hz: %s%s\n",
                short_of_gain.empty() ? "met" : "NOT met on ", short_of_gain.c_str());
    std::printf("bar: speech at 44100 Hz within 0.05 dB of the best possible: %s%s\n\n",
                !speech_44100 ? "no speech measured" : speech_short_of_best.empty() ? "met" : "NOT met on ",
                speech_short_of_best.c_str());
    std::fflush(stdout);
}

// Seconds of sound encoded per second of wall-clock time (the search's threads are not the
// benchmark's, so its own thread's CPU time would flatter it): the multiple of real time.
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
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("encode_greedy/" + sound.name).c_str(),
                                     [&sound](benchmark::State& state) { encode_benchmark(state, sound, rozpack::encode_adpcm_greedy); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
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
