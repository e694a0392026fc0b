// picvu on the PC-98's own formats against picvu on a PNG of the same picture, in one run.
//
// The bar: picvu's whole run (machine start, file read, decoding, the palette and the screen
// written through the graphics windows) on a 640 x 400, 16-colour MAG, and on the same picture
// as Pi, as PIC (4 bits, every colour change a change point, no chains) and as MAKI01, within
// 1.5 times its whole run on the picture as an indexed PNG. Each benchmark times
// the PNG run beside its own, iteration by iteration, and reports over_png = its time / the
// PNG's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/pictures/picvu_in_process.h"
#include "pictures/maki_writer.h"
#include "pictures/mag_writer.h"
#include "pictures/pi_writer.h"
#include "pictures/pic_writer.h"
#include "pictures/png_writer.h"

namespace {

constexpr int width = 640, height = 400;

// Painted-looking art: bands of colour with dithered edges and scattered single dots.
std::vector<uint8_t> picture()
{
    std::vector<uint8_t> numbers(size_t(width) * height);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int band = (x / 40 + y / 25 + (x * y) / 9000) % 16;
            bool edge = (x % 40) < 3 && (x + y) % 2 == 0;
            noise = noise * 1103515245 + 12345;
            bool dot = (noise >> 16) % 97 == 0;
            numbers[size_t(y) * width + x] = uint8_t(dot ? (band + 7) % 16 : edge ? (band + 1) % 16 : band);
        }
    return numbers;
}

struct Files {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "mag_pi_bench";
    std::string png = (folder / "art.png").string(), mag = (folder / "art.mag").string(),
                pi = (folder / "art.pi").string(), pic = (folder / "art.pic").string(),
                maki = (folder / "art.mki").string(), screen = (folder / "screen").string();
    Files()
    {
        std::filesystem::create_directories(folder);
        std::vector<uint8_t> numbers = picture();
        std::vector<pictures::Rgb> palette;
        pictures::MagPicture mag_picture{0, 0, width - 1, height - 1, numbers, false, {}, "bench", "art"};
        for (int i = 0; i < 16; ++i) {
            uint8_t r = uint8_t(i * 17), g = uint8_t((15 - i) * 17), b = uint8_t((i * 7 % 16) * 17);
            palette.push_back({r, g, b});
            mag_picture.palette[i] = {r, g, b};
        }
        save(png, pictures::encode_png_indexed({width, height, 4, numbers, palette, {}, false}));
        save(mag, pictures::encode_mag(mag_picture));
        save(pi, pictures::encode_pi(width, height, numbers, palette, "art"));
        save(pic, pictures::encode_pic(width, height, numbers, palette, "art"));
        save(maki, pictures::encode_maki(numbers, palette, "art"));
    }
    ~Files() { std::filesystem::remove_all(folder); }
    static void save(const std::string& path, const std::vector<uint8_t>& bytes) { pictures::save_file(path, bytes); }
};

const Files& files()
{
    static Files made;
    return made;
}

// One whole picvu run, as tov starts it; its time in seconds.
double picvu_run(const std::string& name)
{
    std::vector<std::string> arguments{"-p0", name};
    auto start = std::chrono::steady_clock::now();
    int exit_code = run_picvu_in_process(files().screen, arguments);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return exit_code == 0 ? seconds : -1;
}

void picvu_beside_png(benchmark::State& state, const std::string& name)
{
    double own = 0, png = 0;
    picvu_run(name);  // the files made and the caches warm before the first timed run
    for (auto _ : state) {
        double t = picvu_run(name);
        state.PauseTiming();
        double p = picvu_run(files().png);
        state.ResumeTiming();
        if (t < 0 || p < 0) {
            state.SkipWithError("picvu failed");
            break;
        }
        own += t, png += p;
    }
    state.counters["over_png"] = png > 0 ? own / png : 0;
}

void PicvuMag16(benchmark::State& state) { picvu_beside_png(state, files().mag); }
void PicvuPi16(benchmark::State& state) { picvu_beside_png(state, files().pi); }
BENCHMARK(PicvuMag16)->Unit(benchmark::kMillisecond);
void PicvuPic16(benchmark::State& state) { picvu_beside_png(state, files().pic); }
void PicvuMaki16(benchmark::State& state) { picvu_beside_png(state, files().maki); }
BENCHMARK(PicvuPi16)->Unit(benchmark::kMillisecond);
BENCHMARK(PicvuPic16)->Unit(benchmark::kMillisecond);
BENCHMARK(PicvuMaki16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
