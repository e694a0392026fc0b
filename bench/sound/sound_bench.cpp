// Rendering speed of each sound device driven as the playback engine drives it, with the
// engine's own four-voice mixing as the peer; before the timings, the fidelity figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "device_drive.h"
#include "fidelity.h"

namespace pc98::bench {
namespace {

constexpr size_t samples_per_second = 16540;

// One second of the engine's output: four voices mixed and clamped.
std::vector<int8_t> four_voice_mix() {
    std::vector<int8_t> out(samples_per_second);
    const double hz[4] = {261.6, 329.6, 392.0, 523.3};
    for (size_t k = 0; k < out.size(); ++k) {
        int sum = 0;
        for (double f : hz)
            sum += int(std::lround(60 * std::sin(2 * 3.14159265358979 * f * double(k) / 16540.0)));
        out[k] = int8_t(std::clamp(sum, -128, 127));
    }
    return out;
}

// The counter is audio seconds rendered per second of work: the real-time factor.
template <std::vector<int16_t> (*Render)(const std::vector<int8_t>&)>
void render_device(benchmark::State& state) {
    std::vector<int8_t> mix = four_voice_mix();
    for (auto _ : state)
        benchmark::DoNotOptimize(Render(mix).data());
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The peer: mixing the four voices themselves for the same second.
void engine_mix(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(four_voice_mix().data());
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(render_device<render_beeper>)->Name("beeper_one_second")->Unit(benchmark::kMillisecond);
BENCHMARK(render_device<render_ssg>)->Name("ssg_one_second")->Unit(benchmark::kMillisecond);
BENCHMARK(render_device<render_board>)->Name("board86_one_second")->Unit(benchmark::kMillisecond);
BENCHMARK(engine_mix)->Name("peer_engine_mix_one_second")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pc98::bench

int main(int argc, char** argv) {
    pc98::bench::print_fidelity();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
