// What tov's palette checks cost beside the build they are part of: the bundled example built
// by tov with its picvu runs, and, on a machine in this process, the checks of one image
// record and of one diff (the screen and the palette registers read, the drawn colours
// gathered and held against the pack's palette), counted as often as the example has them.
//
// The bar: the checks under 5 % of the example's build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "builder/capture_checks.h"
#include "builder/palette_checks.h"
#include "codec/geometry.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, double> seconds;  // the mean wall time of an iteration, by benchmark

void BuildExample(benchmark::State& state)
{
    fs::path work = fs::temp_directory_path() / "palette_checks_bench";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(EXAMPLES_DIR, work, fs::copy_options::recursive);
    std::string command = "cd '" + (work / "pictures").string() + "' && PATH='" BIN_DIR "':\"$PATH\" PC98_AUDIO=none '" BIN_DIR
                          "/tov' ../demo.mak > /dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("tov failed");
    seconds["build"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    fs::remove_all(work);
}

// The checks of one record on a fresh machine whose pack palette matches the screen, so that
// nothing is reported; `difference` adds the first picture kept and compared.
void ChecksOfARecord(benchmark::State& state, bool difference)
{
    pc98::Settings settings;
    settings.screen_path = (fs::temp_directory_path() / "palette_checks_bench_screen").string();
    settings.audio = "none";
    settings.board86.reset();
    double elapsed = 0;
    pc98::run_program(settings, [&] {
        auto masks = pc98::dos::allocate_memory(10240);
        codec::CaptureArea area{0, 0, masks.value};
        builder::forget_palette_checks();
        std::vector<uint8_t> black(3 * 256, 0);
        builder::check_palette_record(0, 0, 256, black);
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            if (difference)
                builder::keep_first_picture();
            builder::check_captured_record(area, difference);
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    seconds[difference ? "diff" : "image"] = elapsed / double(state.iterations());
    fs::remove(settings.screen_path);
}

// How many image records and diffs the example's script holds.
std::pair<int, int> example_records()
{
    std::ifstream script(EXAMPLES_DIR "/demo.mak");
    int images = 0, diffs = 0;
    for (std::string line; std::getline(script, line);) {
        images += line.starts_with("norm") || line.starts_with("clear");
        diffs += line.starts_with("diff");
    }
    return {images, diffs};
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("tov/example", BuildExample)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("checks/image_record", ChecksOfARecord, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("checks/diff_record", ChecksOfARecord, true)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto [images, diffs] = example_records();
    double checks = images * seconds["image"] + diffs * seconds["diff"];
    std::printf("\nthe palette checks of the example's %d image records and %d diff: %.2f ms, %.2f %% of its build "
                "(%.0f ms; the bar: under 5 %%)\n",
                images, diffs, checks * 1e3, 100 * checks / seconds["build"], seconds["build"] * 1e3);
    benchmark::Shutdown();
    return 0;
}
