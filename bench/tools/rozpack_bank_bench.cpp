// rozpack on a full P86 bank against reading the same file, in one run: a bank of 256
// entries of 64000 points (16.4 MB, near the size field's limit), in a folder in memory
// (/dev/shm when there is one), so that neither side waits on the disk.
//
// The bar, RozpackReadsFullP86Bank: what rozpack does with the bank (telling it by content,
// checking its table, reading it and making every entry a record, its header encoded) within 2
// times reading the file start to end into memory (over_reading).
//
// A figure, RozpackWholeRunOnFullP86Bank: the whole run, the new pack written too, beside
// copying the file into a new one in the same folder (over_copying). Writing 16 MB costs a few
// times reading it on any file system, so the whole run is quoted against a copy, not a read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "tools/rozpack/bank_records.h"
#include "tools/rozpack/banks/bank_file.h"
#include "tools/rozpack/rozpack.h"

namespace {

constexpr size_t entries = 256, entry_points = 64000, table_size = 0x610;

void append_le(std::vector<uint8_t>& bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// The bank, laid out as its format describes: magic, version, size, 256 starts and sizes, data.
void write_full_bank(const std::string& path)
{
    const size_t total = table_size + entries * entry_points;
    std::vector<uint8_t> bytes = {'P', 'C', 'M', '8', '6', ' ', 'D', 'A', 'T', 'A', '\n', 0, 0x11};
    append_le(bytes, total, 3);
    for (size_t i = 0; i < entries; ++i) {
        append_le(bytes, table_size + i * entry_points, 3);
        append_le(bytes, entry_points, 3);
    }
    uint32_t seed = 1;
    while (bytes.size() < total) {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(uint8_t(seed >> 24));
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peer of the bar: the file read start to end into memory of its size, the plainest way to
// read a file whole.
double read_file(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat status {};
    ::fstat(fd, &status);
    const auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t(status.st_size));
    for (size_t done = 0; done < size_t(status.st_size);) {
        const ssize_t got = ::read(fd, bytes.get() + done, size_t(status.st_size) - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes.get());
    return seconds_since(start);
}

// The peer of the figure: the file read in 64 KB blocks and written to a new file.
double copy_file(const std::string& from, const std::string& to)
{
    std::filesystem::remove(to);
    const auto start = std::chrono::steady_clock::now();
    const int in = ::open(from.c_str(), O_RDONLY), out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    uint8_t block[65536];
    for (ssize_t got; (got = ::read(in, block, sizeof block)) > 0;)
        benchmark::DoNotOptimize(::write(out, block, size_t(got)));
    ::fsync(out);
    ::close(in);
    ::close(out);
    return seconds_since(start);
}

// What rozpack does with the bank short of writing the pack; -1 when it fails.
double bank_records(const std::string& bank)
{
    std::ostringstream notes;
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    rozpack::InputSpec input;
    input.path = bank;
    const auto kind = rozpack::banks::bank_kind_of(bank);
    const rozpack::Status failed = kind ? rozpack::make_bank_records(input, *kind, notes, [&](rozpack::BankRecord&& made) {
        bytes += rozpack::encode_record_header(made.record).size() + made.record.data.size();
        return rozpack::Status{};
    })
                                        : rozpack::Status{rozpack::Failure{"not a bank"}};
    const double seconds = seconds_since(start);
    benchmark::DoNotOptimize(bytes);
    return failed ? -1 : seconds;
}

// rozpack's whole run, the pack it replaces removed beforehand; -1 when it fails.
double rozpack_run(const std::string& pack, const std::string& bank)
{
    std::filesystem::remove(pack);
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int exit_code = rozpack::run({pack, bank}, out, err);
    const double seconds = seconds_since(start);
    return exit_code == 0 ? seconds : -1;
}

struct Files {
    std::string folder, bank;
    Files()
    {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/rozpack_bank_XXXXXX";
        folder = mkdtemp(pattern.data());
        bank = folder + "/FULL.P86";
        write_full_bank(bank);
    }
    ~Files() { std::filesystem::remove_all(folder); }
};

const Files& files()
{
    static const Files made;
    return made;
}

// Times `own` and `peer` one after the other each iteration; the ratio of their sums.
template <class Own, class Peer>
void beside(benchmark::State& state, const char* ratio, Own own, Peer peer)
{
    double own_total = 0, peer_total = 0;
    own(), peer();  // the caches warm before the first timed run
    for (auto _ : state) {
        const double t = own();
        state.PauseTiming();
        const double p = peer();
        state.ResumeTiming();
        if (t < 0) {
            state.SkipWithError("rozpack failed");
            break;
        }
        own_total += t, peer_total += p;
    }
    state.counters["bank_MB"] = double(table_size + entries * entry_points) / 1e6;
    state.counters[ratio] = peer_total > 0 ? own_total / peer_total : 0;
}

void RozpackReadsFullP86Bank(benchmark::State& state)
{
    const Files& f = files();
    beside(state, "over_reading", [&] { return bank_records(f.bank); }, [&] { return read_file(f.bank); });
}

void RozpackWholeRunOnFullP86Bank(benchmark::State& state)
{
    const Files& f = files();
    beside(
        state, "over_copying", [&] { return rozpack_run(f.folder + "/full.roz", f.bank); },
        [&] { return copy_file(f.bank, f.folder + "/copy.P86"); });
}

BENCHMARK(RozpackReadsFullP86Bank)->Unit(benchmark::kMillisecond);
BENCHMARK(RozpackWholeRunOnFullP86Bank)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
