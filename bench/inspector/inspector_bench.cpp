// ADPCM decoding speed, and listing and loading a large pack against reading the same file
// alone through the same DOS layer (the peer every ratio is quoted to).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "inspector/melvar.h"
#include "playback/adpcm.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace {

std::vector<uint8_t> noise(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return bytes;
}

void BM_AdpcmDecodeBytes(benchmark::State& state)
{
    const std::vector<uint8_t> input = noise(1 << 20, 7);
    std::vector<uint8_t> output(2 * input.size());
    for (auto _ : state) {
        playback::AdpcmState decoder;
        playback::adpcm_decode_bytes(decoder, input.data(), input.size(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_AdpcmDecodeBytes);

std::filesystem::path scratch;  // removed when the program ends

// A pack of 256 samples in a scratch directory, half 8-bit and half ADPCM, written once.
struct PackFile {
    std::string name;
    size_t bytes = 0;
};

PackFile write_pack(const std::string& name, size_t pcm8_size, size_t adpcm_size)
{
    if (scratch.empty()) {
        std::string path = (std::filesystem::temp_directory_path() / "melvar-bench-XXXXXX").string();
        if (!mkdtemp(path.data()))
            abort();
        scratch = path;
        std::filesystem::current_path(scratch);
        std::atexit([] { std::filesystem::remove_all(scratch); });
    }
    PackFile pack{name, 0};
    FILE* file = fopen(name.c_str(), "wb");
    std::vector<uint8_t> header(40, 0);
    header[0] = 'R', header[1] = 'O', header[2] = 'Z';
    fwrite(header.data(), 1, header.size(), file);
    const std::vector<uint8_t> data = noise(std::max(pcm8_size, adpcm_size), 3);
    for (int i = 0; i < 256; ++i) {
        const bool adpcm = i % 2 == 1;
        const uint32_t size = uint32_t(adpcm ? adpcm_size : pcm8_size);
        uint8_t record[23] = {uint8_t(adpcm), 'S', 0};
        record[17] = uint8_t(16540 & 0xFF), record[18] = uint8_t(16540 >> 8);
        for (int b = 0; b < 4; ++b)
            record[19 + b] = uint8_t(size >> (8 * b));
        fwrite(record, 1, sizeof record, file);
        fwrite(data.data(), 1, size, file);
        pack.bytes += sizeof record + size;
    }
    fclose(file);
    pack.bytes += header.size();
    return pack;
}

// 100 MB: listed only (its decoded samples would not fit the largest XMS block).
const PackFile& large_pack()
{
    static const PackFile pack = write_pack("large.roz", 520 * 1024, 260 * 1024);
    return pack;
}
// 40 MB that decode to 48 MB in the sample store.
const PackFile& loadable_pack()
{
    static const PackFile pack = write_pack("loadable.roz", 256 * 1024, 64 * 1024);
    return pack;
}

pc98::Settings bench_settings(std::string& output)
{
    pc98::Settings settings;
    settings.audio = "none";
    settings.xms_kb = 65535;
    settings.console_capture = &output;
    return settings;
}

void run_melvar(benchmark::State& state, const PackFile& pack, std::vector<std::string> arguments)
{
    for (auto _ : state) {
        std::string output;
        if (pc98::run_program(bench_settings(output), [&] { inspector::melvar(arguments); }) != 0)
            state.SkipWithError(output.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack.bytes));
}

// The peer: the same file read start to end in 32 KB steps through the DOS layer.
void read_alone(benchmark::State& state, const PackFile& pack)
{
    std::vector<uint8_t> buffer(0x8000);
    for (auto _ : state) {
        std::string output;
        pc98::run_program(bench_settings(output), [&] {
            const auto file = pc98::dos::open(pack.name.c_str(), pc98::dos::Access::read);
            while (pc98::dos::read(file.value, buffer.data(), uint16_t(buffer.size())).value > 0) {
            }
            pc98::dos::close(file.value);
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pack.bytes));
}

void BM_ReadLargePackAlone(benchmark::State& state) { read_alone(state, large_pack()); }
void BM_ListLargePack(benchmark::State& state) { run_melvar(state, large_pack(), {"large"}); }
void BM_ReadLoadablePackAlone(benchmark::State& state) { read_alone(state, loadable_pack()); }
void BM_LoadPackWithBeeper(benchmark::State& state)
{
    run_melvar(state, loadable_pack(), {"-B", "loadable"});
}
BENCHMARK(BM_ReadLargePackAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLargePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLoadablePackAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPackWithBeeper)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
