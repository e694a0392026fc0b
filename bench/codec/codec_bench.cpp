// The encoder on three full screens beside zlib on the same 307200 bytes, in one run.
// The encoder is given room for any stream length, so that every screen is coded to its end
// (a real stream stops at 65533 bytes; noise passes that in its second band).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "codec/geometry.h"
#include "codec/picture_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Flat-colour artwork: a sky gradient in wide bands, a few filled shapes, an outline.
Bytes flat_artwork()
{
    Bytes screen(codec::screen_bytes);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t c = uint8_t(16 + y / 40);
            const int dx = x - 320, dy = y - 260;
            if (dx * dx + dy * dy < 120 * 120)
                c = 40;
            if (x > 60 && x < 220 && y > 300 && y < 440)
                c = 41;
            if (std::abs(dx) + std::abs(dy - 40) < 60)
                c = 42;
            if (y == 100 || x == 500)
                c = 7;
            screen[y * 640 + x] = c;
        }
    }
    return screen;
}

// A photo-like picture: smooth shading reduced to 64 levels with an ordered dither.
Bytes dithered_picture()
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Bytes screen(codec::screen_bytes);
    std::mt19937 random(3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const double shade = 32 + 20 * std::sin(x / 53.0) * std::cos(y / 41.0) + 10 * std::sin((x + y) / 17.0);
            const int level = int(shade * 16 + bayer[y % 4][x % 4] + random() % 4) / 16;
            screen[y * 640 + x] = uint8_t(std::clamp(level, 0, 63));
        }
    }
    return screen;
}

Bytes noise()
{
    Bytes screen(codec::screen_bytes);
    std::mt19937 random(4);
    for (auto& pixel : screen)
        pixel = uint8_t(random());
    return screen;
}

const Bytes& screen_named(const std::string& name)
{
    static const std::map<std::string, Bytes> screens = {
        {"flat", flat_artwork()}, {"dither", dithered_picture()}, {"noise", noise()}};
    return screens.at(name);
}

void encoder(benchmark::State& state, const std::string& name)
{
    const Bytes& screen = screen_named(name);
    const Bytes masks(codec::mask_bytes, codec::both_drawn);
    constexpr uint32_t room = 4 * codec::screen_bytes;
    Bytes output(room + 3);
    uint32_t length = 0;
    for (auto _ : state) {
        const auto result = codec::encode_stream(
            [&](int k) { return screen.data() + codec::band_start(k); }, masks.data(), output.data(), room);
        length = result.value_or(0);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["bytes_out"] = double(length);
    state.SetBytesProcessed(int64_t(state.iterations()) * codec::screen_bytes);
}

void zlib(benchmark::State& state, const std::string& name, int level)
{
    const Bytes& screen = screen_named(name);
    Bytes output(compressBound(codec::screen_bytes));
    uLongf length = 0;
    for (auto _ : state) {
        length = uLongf(output.size());
        compress2(output.data(), &length, screen.data(), codec::screen_bytes, level);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["bytes_out"] = double(length);
    state.SetBytesProcessed(int64_t(state.iterations()) * codec::screen_bytes);
}

// Collects the time per iteration of each run and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The fastest repetition of each: the one least disturbed by the rest of the machine.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const auto it = times_.find(name);
            if (it == times_.end() || run.GetAdjustedRealTime() < it->second)
                times_[name] = run.GetAdjustedRealTime();
        }
    }
    void summary() const
    {
        std::printf("\nzlib time / encoder time, fastest repetitions (the bar: level 6 at least 4x):\n");
        for (const char* name : {"flat", "dither", "noise"}) {
            const std::string n = name;
            const auto at = [&](const std::string& key) {
                const auto it = times_.find(key);
                return it == times_.end() ? NAN : it->second;
            };
            const double ours = at("encoder/" + n);
            std::printf("  %-7s encoder %7.0f us   level 1: %5.1fx   level 6: %5.1fx\n", name, ours,
                        at("zlib1/" + n) / ours, at("zlib6/" + n) / ours);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    for (const char* name : {"flat", "dither", "noise"}) {
        const std::string n = name;
        benchmark::RegisterBenchmark(("encoder/" + n).c_str(), [n](benchmark::State& s) { encoder(s, n); })
            ->Unit(benchmark::kMicrosecond)->Repetitions(5);
        benchmark::RegisterBenchmark(("zlib1/" + n).c_str(), [n](benchmark::State& s) { zlib(s, n, 1); })
            ->Unit(benchmark::kMicrosecond)->Repetitions(5);
        benchmark::RegisterBenchmark(("zlib6/" + n).c_str(), [n](benchmark::State& s) { zlib(s, n, 6); })
            ->Unit(benchmark::kMicrosecond)->Repetitions(5);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();
    benchmark::Shutdown();
    return 0;
}
