// melvar playing through each device on the machine: first the fidelity of a 1 kHz sine in
// the rendered WAV file beside an ideal model of what the device emits, then the speed of
// offline rendering with four voices busy (audio seconds per second of processor time, beside
// the same run with the sound dropped), then the processor share of a live-paced run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device_models.h"
#include "melvar_runs.h"
#include "spectrum.h"

namespace playback_bench {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double pack_rate = 16540;

// Set when a melvar run fails: the program then exits with 1.
bool failed = false;

struct Device {
    const char* option;
    const char* name;
    Waveform (*model)(const std::vector<int8_t>&, size_t);
};
constexpr Device devices[] = {{"-b", "beeper", beeper_waveform},
                              {"-s", "ssg", ssg_waveform},
                              {"-h", "board86", board_waveform}};

std::vector<int8_t> tone(double hz, double amplitude, size_t count)
{
    std::vector<int8_t> samples(count);
    for (size_t k = 0; k < count; ++k)
        samples[k] = int8_t(std::lround(amplitude * std::sin(2 * pi * hz * double(k) / pack_rate)));
    return samples;
}

// -- fidelity --------------------------------------------------------------------------------

void print_fidelity()
{
    const std::vector<int8_t> sine = tone(1000, 127, 33080);  // two seconds, 40 whole patterns
    write_pack(scratch_path("tone.roz"), {{sine}});
    std::printf("1 kHz full-scale sine at 16540 Hz, SNR 30 Hz - 8 kHz:\n");
    for (const Device& device : devices) {
        const std::string wav_path = scratch_path(std::string("tone-") + device.name + ".wav");
        const int code = run_melvar({device.option, "tone"}, "0.1 0\n2.0 x\n", "wav:" + wav_path);
        if (code != 0) {
            std::printf("  %-8s melvar exited with code %d: no figure\n", device.name, code);
            failed = true;
            continue;
        }
        const Wav wav = read_wav(wav_path);
        const Waveform model = device.model(sine, size_t(1) << 21);
        const double model_db = tone_snr_db(model.samples, model.rate, model.tone_hz);
        double measured_db = NAN;
        const size_t from = size_t(0.4 * wav.rate), length = size_t(1) << 16;
        if (wav.rate > 0 && wav.left.size() >= from + length) {
            const std::vector<double> middle(wav.left.begin() + long(from), wav.left.begin() + long(from + length));
            measured_db = tone_snr_db(middle, wav.rate, model.tone_hz);
        }
        std::printf("  %-8s melvar %6.2f dB   model %6.2f dB   %s\n", device.name, measured_db, model_db,
                    std::fabs(measured_db - model_db) <= 2 ? "within 2 dB" : "NOT within 2 dB");
    }
    std::fflush(stdout);
}

// -- offline rendering -----------------------------------------------------------------------

// Four tones of 1.5 s, struck together every second for ten seconds: four voices always busy.
const std::string& four_voice_keys()
{
    static const std::string keys = [] {
        std::string script;
        for (int second = 0; second < 10; ++second)
            for (int voice = 0; voice < 4; ++voice)
                script += std::to_string(second) + ".1" + std::to_string(voice) + " " + std::to_string(voice) + "\n";
        return script;
    }();
    return keys;
}

void write_four_voice_pack()
{
    static bool written = false;
    if (written)
        return;
    const double hz[4] = {261.6, 329.6, 392.0, 523.3};
    std::vector<PackSample> samples;
    for (double f : hz)
        samples.push_back({tone(f, 40, size_t(1.5 * pack_rate))});
    write_pack(scratch_path("four.roz"), samples);
    written = true;
}

// Seconds of sound in a WAV file, or 0 when there is none.
double wav_seconds(const std::string& path)
{
    const Wav wav = read_wav(path);
    return wav.rate > 0 ? double(wav.left.size()) / wav.rate : 0;
}

// The real-time factor counts the seconds of sound the run rendered, measured from its WAV
// file: from the last timed run, or, with the sound dropped, from one run of the same keys
// (the machine runs them the same) to a file before the timing.
void offline_render(benchmark::State& state, const Device& device, bool to_wav)
{
    write_four_voice_pack();
    const std::string wav_path = scratch_path(std::string("four-") + device.name + ".wav");
    auto run = [&](const std::string& audio) {
        const int code = run_melvar({device.option, "four"}, four_voice_keys(), audio);
        if (code != 0) {
            state.SkipWithError(("melvar exited with code " + std::to_string(code)).c_str());
            failed = true;
        }
        return code == 0;
    };
    if (!to_wav && !run("wav:" + wav_path))
        return;
    for (auto _ : state)
        if (!run(to_wav ? "wav:" + wav_path : "none"))
            return;
    const double audio_seconds = wav_seconds(wav_path);
    if (audio_seconds <= 0) {
        state.SkipWithError("melvar rendered no sound");
        failed = true;
        return;
    }
    state.counters["audio_s"] = audio_seconds;
    state.counters["x_realtime"] =
        benchmark::Counter(audio_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Ten renders a measurement, five measurements a row, and their median reported: a computer
// shared with other work slows single runs by a third and more.
void register_offline()
{
    for (const Device& device : devices) {
        benchmark::RegisterBenchmark((std::string("offline_four_voices/") + device.name + "/wav").c_str(),
                                     [&device](benchmark::State& s) { offline_render(s, device, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("offline_four_voices/") + device.name + "/peer_no_sound").c_str(),
                                     [&device](benchmark::State& s) { offline_render(s, device, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

// -- live playback ---------------------------------------------------------------------------

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keys from the terminal (a pipe on standard input, written in real time), so the machine
// runs at the pace of the wall clock; the sound goes to the machine's own choice of device
// ("auto": silence when there is none, still paced by the host clock).
void print_live_share(const Device& device)
{
    write_four_voice_pack();
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return;
    const int saved_stdin = dup(0);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    const double script_seconds = 6;
    std::thread typist([write_end = pipe_ends[1], script_seconds] {
        for (int second = 0; second < int(script_seconds); ++second) {
            std::this_thread::sleep_for(std::chrono::milliseconds(second == 0 ? 200 : 1000));
            (void)!write(write_end, "0123", 4);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        (void)!write(write_end, "\x1b", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        close(write_end);
    });
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    run_melvar_with_settings({device.option, "four"}, pc98::Settings{});
    const double cpu = cpu_seconds() - cpu_start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    typist.join();
    dup2(saved_stdin, 0);
    close(saved_stdin);
    std::printf("  %-8s %.2f s wall, %.3f s processor: %.2f%% of one core%s\n", device.name, wall, cpu,
                100 * cpu / wall, wall < script_seconds * 0.9 ? " (NOT paced at real time: no live figure)" : "");
    std::fflush(stdout);
}

void print_live_shares()
{
    std::printf("live, keys typed on the terminal, four voices busy for six seconds:\n");
    for (const Device& device : devices)
        print_live_share(device);
}

} // namespace
} // namespace playback_bench

int main(int argc, char** argv)
{
    playback_bench::print_fidelity();
    playback_bench::print_live_shares();
    playback_bench::register_offline();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return playback_bench::failed ? 1 : 0;
}
