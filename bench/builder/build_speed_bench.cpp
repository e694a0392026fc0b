// Builds at the speed of the work: the programs' start, picvu's whole run and tov's build of
// many pictures, each beside a peer timed in the same run, as processes the way a user's shell
// or make starts them.
//
// The bars (the counter `ratio` beside `bar`):
// - picvu's start (--version) within 2 x /bin/true's: it is the one tov pays for every picture
//   another build's loader draws. The other programs' starts are figures beside it (`ratio`,
//   no `bar`): melvar and rozpack load the sound libraries they play and read with;
// - a whole picvu run on an indexed 640 x 480 PNG at most 0.3 x pngtopam on the same file;
// - tov on a script of 100 full-screen indexed PNGs at most 3 x 101 runs of /bin/true, with a
//   PATH of 12 folders of 400 entries each ahead of the one that holds picvu.
// - demo.mak built at most 0.5 x the time recorded for the revision before these changes on
//   this kind of machine (`recorded_ms`, measured there the same way: the median of this
//   benchmark's runs, with the build's tov and picvu found on PATH).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string bin = BIN_DIR;
const std::string examples = EXAMPLES_DIR;

// Runs `argv` in `folder` with `path` as PATH, standard output and error to /dev/null; the
// exit code, or -1.
int run(const std::vector<std::string>& argv, const std::string& folder = ".", const std::string& path = "")
{
    std::vector<std::string> environment{"PC98_AUDIO=none"};
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).substr(0, 5) != "PATH=")
            environment.emplace_back(*entry);
    environment.push_back("PATH=" + (path.empty() ? std::string(std::getenv("PATH")) : path));
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string cwd = fs::current_path();
    fs::current_path(folder);
    pid_t child;
    int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), envp.data());
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The medians of `rounds` timings of `times` runs of `subject` and of `peer`, in milliseconds,
// the two taken in turn so that other work on the computer weighs on both alike.
template <class Subject, class Peer>
std::pair<double, double> median_ms(int rounds, int times, Subject subject, Peer peer)
{
    std::vector<double> subject_ms, peer_ms;
    auto time = [times](auto& job) {
        auto start = Clock::now();
        for (int i = 0; i < times; ++i)
            job();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int r = 0; r < rounds; ++r) {
        subject_ms.push_back(time(subject));
        peer_ms.push_back(time(peer));
    }
    std::sort(subject_ms.begin(), subject_ms.end());
    std::sort(peer_ms.begin(), peer_ms.end());
    return {subject_ms[rounds / 2], peer_ms[rounds / 2]};
}

// `bar` 0: a figure, with no bar.
void report(benchmark::State& state, double subject_ms, double peer_ms, double bar)
{
    state.counters["ms"] = subject_ms;
    state.counters["peer_ms"] = peer_ms;
    state.counters["ratio"] = subject_ms / peer_ms;
    if (bar == 0)
        return;
    state.counters["bar"] = bar;
    if (subject_ms / peer_ms > bar)
        state.SetLabel("over the bar");
}

void ProgramStart(benchmark::State& state, const std::string& program)
{
    for (auto _ : state) {
        auto [own, peer] = median_ms(
            15, 20, [&] { run({bin + "/" + program, "--version"}); }, [] { run({"/bin/true"}); });
        report(state, own / 20, peer / 20, program == "picvu" ? 2.0 : 0);
    }
}
BENCHMARK_CAPTURE(ProgramStart, picvu, std::string("picvu"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProgramStart, tov, std::string("tov"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProgramStart, tovdump, std::string("tovdump"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProgramStart, melvar, std::string("melvar"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProgramStart, rozpack, std::string("rozpack"))->Iterations(1)->Unit(benchmark::kMillisecond);

// picvu's whole run as tov starts it, on a screen file of its own, against pngtopam's.
void PicvuPngAgainstPngtopam(benchmark::State& state)
{
    const std::string picture = examples + "/pictures/backdrop.png";
    const std::string screen = (fs::temp_directory_path() / "build_speed_bench_screen").string();
    setenv("PC98_SCREEN", screen.c_str(), 1);
    for (auto _ : state) {
        if (run({"pngtopam", picture}) != 0) {
            state.SkipWithError("pngtopam did not run (netpbm is installed by scripts/bench.sh)");
            break;
        }
        auto [own, peer] = median_ms(
            15, 10, [&] { run({bin + "/picvu", "-p0", picture}); }, [&] { run({"pngtopam", picture}); });
        report(state, own / 10, peer / 10, 0.3);
    }
    unsetenv("PC98_SCREEN");
    fs::remove(screen);
}
BENCHMARK(PicvuPngAgainstPngtopam)->Iterations(1)->Unit(benchmark::kMillisecond);

// A work folder holding `count` copies of the backdrop (each a file of its own) and a script
// that captures each whole; and 12 PATH folders of 400 entries before the programs' folder.
struct ManyPictures {
    fs::path work = fs::temp_directory_path() / "build_speed_bench_many";
    std::string path;

    explicit ManyPictures(int count)
    {
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream script(work / "many.mak", std::ios::binary);
        script << "TOV many\r\nmany.tov\r\nmany pictures\r\n.\r\n";
        for (int i = 0; i < count; ++i) {
            std::string name = "p" + std::to_string(1000 + i).substr(1) + ".png";
            fs::copy_file(examples + "/pictures/backdrop.png", work / name);
            script << (i == 0 ? "pal0 255 " + name + ";\r\n" : "") << "norm0,0,639,479: " << name << ";\r\n";
        }
        script << "end\r\n";
        for (int folder = 0; folder < 12; ++folder) {
            fs::path dir = work / ("path" + std::to_string(folder));
            fs::create_directories(dir);
            for (int entry = 0; entry < 400; ++entry)
                std::ofstream(dir / ("tool" + std::to_string(entry)));
            path += dir.string() + ":";
        }
        path += bin + ":/usr/bin:/bin";
    }
    ~ManyPictures() { fs::remove_all(work); }
};

void Tov100Pictures(benchmark::State& state)
{
    ManyPictures many(100);
    for (auto _ : state) {
        bool failed = false;
        auto [own, peer] = median_ms(
            7, 1, [&] { failed |= run({bin + "/tov", "many.mak"}, many.work.string(), many.path) != 0; },
            [] {
                for (int i = 0; i < 101; ++i)
                    run({"/bin/true"});
            });
        if (failed)
            state.SkipWithError("tov failed");
        report(state, own, peer, 3.0);
    }
}
BENCHMARK(Tov100Pictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// demo.mak as a user builds it, in a copy of the examples folder.
void DemoBuild(benchmark::State& state)
{
    // The revision before: this benchmark's median on a 15-core machine of this kind.
    constexpr double recorded_ms = RECORDED_DEMO_MS;
    fs::path work = fs::temp_directory_path() / "build_speed_bench_demo";
    fs::remove_all(work);
    fs::create_directories(work / "pictures");
    fs::copy(examples + "/pictures", work / "pictures");
    fs::copy_file(examples + "/demo.mak", work / "demo.mak");
    std::string path = bin + ":" + std::getenv("PATH");
    for (auto _ : state) {
        bool failed = false;
        auto [own, unused] = median_ms(
            9, 1, [&] { failed |= run({bin + "/tov", "../demo.mak"}, (work / "pictures").string(), path) != 0; },
            [] {});
        if (failed)
            state.SkipWithError("tov failed");
        report(state, own, recorded_ms, 0.5);
    }
    fs::remove_all(work);
}
BENCHMARK(DemoBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
