// pc98disk put and get of a 1 MB file within 2 x mtools' mcopy on the same 2HD floppy image,
// and tov building the example into a disk image within 1.2 x building it into a folder; each
// a process, timed beside its peer in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string bin = BIN_DIR;

// The seconds a shell command takes; negative when it fails.
double timed(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1;
}

struct Scratch {
    fs::path folder = fs::temp_directory_path() / "disk_bench";
    std::string image = (folder / "floppy.hdm").string(), host = (folder / "host.bin").string();

    Scratch()
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream out(host, std::ios::binary);
        std::mt19937 random(1);
        for (int i = 0; i < 1 << 20; ++i)
            out.put(char(random()));
        out.close();
        timed("'" + bin + "/pc98disk' new hdm '" + image + "'");
    }
    ~Scratch() { fs::remove_all(folder); }
};

// Times `own` and `peer` one after the other each iteration; the ratio of their sums. `prepare`,
// when given, runs untimed before each run of `own`.
void beside(benchmark::State& state, const char* ratio, const std::string& own, const std::string& peer,
            const std::string& prepare = "")
{
    auto prepared = [&] { return prepare.empty() || timed(prepare) >= 0; };
    prepared(), timed(own), timed(peer);  // the caches warm before the first timed run
    double own_total = 0, peer_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepared()) {
            state.SkipWithError("the image could not be made again");
            break;
        }
        state.ResumeTiming();
        const double t = timed(own);
        state.PauseTiming();
        const double p = timed(peer);
        state.ResumeTiming();
        if (t < 0 || p < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        own_total += t, peer_total += p;
    }
    state.counters[ratio] = peer_total > 0 ? own_total / peer_total : 0;
}

const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";

void PutMegabyte(benchmark::State& state)
{
    Scratch s;
    beside(state, "over_mcopy", "'" + bin + "/pc98disk' put '" + s.image + "' '" + s.host + "' BIG.BIN",
           mtools + "mcopy -o -i '" + s.image + "' '" + s.host + "' ::/BIG.BIN");
}
BENCHMARK(PutMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime();

void GetMegabyte(benchmark::State& state)
{
    Scratch s;
    timed("'" + bin + "/pc98disk' put '" + s.image + "' '" + s.host + "' BIG.BIN");
    const std::string out = (s.folder / "out.bin").string();
    beside(state, "over_mcopy", "'" + bin + "/pc98disk' get '" + s.image + "' BIG.BIN '" + out + "'",
           mtools + "mcopy -o -n -i '" + s.image + "' ::/BIG.BIN '" + out + "'");
}
BENCHMARK(GetMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime();

// The example's script, its pack named on B: (a disk image of the kind given, sparse as
// pc98disk makes it or with every block allocated) or in the folder.
void build_example_into(benchmark::State& state, const std::string& new_image, bool allocated = false)
{
    Scratch s;
    const fs::path work = s.folder / "example";
    fs::create_directories(work / "pictures");
    fs::copy(EXAMPLES_DIR "/pictures", work / "pictures");
    std::ifstream script(EXAMPLES_DIR "/demo.mak", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(script)), {});
    fs::copy_file(EXAMPLES_DIR "/demo.mak", work / "demo.mak");
    const size_t second_line = text.find('\n') + 1;
    text.replace(second_line, text.find('\r', second_line) - second_line, "B:\\DEMO.TOV");
    std::ofstream(work / "image.mak", std::ios::binary) << text;
    const std::string image = (work / "game.img").string();
    timed("'" + bin + "/pc98disk' new " + new_image.substr(0, 3) + " '" + image + "'" + new_image.substr(3));
    // A run leaves the blocks of zeros of an allocated image holes: each is given an allocated
    // image again, as the first run onto one meets it.
    const std::string allocate = "cp --sparse=never '" + image + ".new' '" + image + "'";
    if (allocated)
        timed("mv '" + image + "' '" + image + ".new'");
    const std::string tov = "cd '" + (work / "pictures").string() + "' && PATH='" + bin + "':\"$PATH\" PC98_AUDIO=none ";
    beside(state, "over_folder", tov + "PC98_DRIVE_B='" + image + "' '" + bin + "/tov' ../image.mak",
           tov + "'" + bin + "/tov' ../demo.mak", allocated ? allocate : "");
}

// A 1 MB 2HD floppy, and the 40 MB hard disk of the README: the image is copied beside itself
// at the end of the run (shared blocks where the file system has them), its holes left out;
// the same disk with its 40 MB all allocated, as an image copied from elsewhere may be, made
// again before each run (the run leaves it sparse).
void BuildExampleIntoFloppy(benchmark::State& state) { build_example_into(state, "fdi"); }
void BuildExampleIntoHardDisk(benchmark::State& state) { build_example_into(state, "hdi 40"); }
void BuildExampleIntoAllocatedHardDisk(benchmark::State& state) { build_example_into(state, "hdi 40", true); }
BENCHMARK(BuildExampleIntoFloppy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildExampleIntoHardDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildExampleIntoAllocatedHardDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
