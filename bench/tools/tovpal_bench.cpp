// tovpal on a set of 16 true-colour 640 x 480 pictures against pngquant run once on each, in
// the same run, at the same speed setting (4) and on one thread each.
//
// The bars: tovpal's time at most 1.5 times the 16 pngquant runs together, and the mean PSNR
// of its shared palette over the set within 1.5 dB of pngquant's palettes, one per picture.
// Two sets: a scene whose pictures share their colours (the moving object always the same
// one), and one whose object takes four colours, which one palette of 256 must all hold.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "pictures/decode.h"
#include "pictures/png_writer.h"
#include "platform/host/input_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 640, H = 480, count = 16;
const fs::path work = fs::temp_directory_path() / "tovpal_bench";

// The two sets, by the colours their object takes: 1 or 4.
std::string set_name(int tints) { return tints == 1 ? "one_colour" : "four_colours"; }
std::string source(int tints, int i) { return (work / set_name(tints) / ("p" + std::to_string(i) + ".png")).string(); }

// Picture i of one scene, as the pictures a game shows together are: the same soft light over
// the same colour field, an object in one of four colours and a shadow that move from picture
// to picture, and grain.
std::vector<uint8_t> picture_pixels(int tints, int i)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(W) * H * 4);
    uint32_t seed = 12345u + uint32_t(i) * 7919u;
    const double hue = 0.9;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245u + 12345u;
            double grain = double((seed >> 16) % 17) - 8.0;
            double light = 0.5 + 0.5 * std::sin(x * 0.01 + hue) * std::cos(y * 0.013 - hue);
            // Each picture's object in one of four colours, the other where every picture has it.
            static constexpr double tints_of[4][3] = {{70, 10, -40}, {-30, 60, 20}, {40, 40, 60}, {-60, -20, 70}};
            const double* tint = tints_of[i % tints];
            bool in_object = std::hypot(x - 200.0 - i * 13, y - 180.0) < 90;
            double shadow = std::hypot(x - 470.0, y - 300.0 + i * 7) < 120 ? -50 : 0;
            auto gun = [&](double base, int g) {
                return uint8_t(std::clamp(base * light + (in_object ? tint[g] : 0) + shadow + grain, 0.0, 255.0));
            };
            rgba.insert(rgba.end(), {gun(90 + 150 * std::sin(hue), 0), gun(120 + 100 * std::cos(hue * 1.7), 1),
                                     gun(160 - 80 * std::sin(hue * 0.6), 2), 255});
        }
    return rgba;
}

void make_pictures(int tints)
{
    fs::create_directories(work / set_name(tints));
    for (int i = 0; i < count; ++i)
        pictures::save_file(source(tints, i), pictures::encode_png_rgba(W, H, picture_pixels(tints, i)));
}

std::map<std::string, double> seconds;  // the mean wall time of each benchmark's iterations, by name and set

bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

void timed(benchmark::State& state, const std::string& name, const std::function<bool()>& once)
{
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!once())
            state.SkipWithError((name + " failed").c_str());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds[name] = total / double(state.iterations());
}

void TovpalSharedPalette(benchmark::State& state, int tints)
{
    std::string command = "OMP_NUM_THREADS=1 '" BIN_DIR "/tovpal' --out '" + (work / set_name(tints) / "shared").string() + "'";
    for (int i = 0; i < count; ++i)
        command += " '" + source(tints, i) + "'";
    timed(state, "tovpal/" + set_name(tints), [&] { return run(command); });
}

void PngquantEachPicture(benchmark::State& state, int tints)
{
    fs::create_directories(work / set_name(tints) / "own");
    timed(state, "pngquant/" + set_name(tints), [&] {
        for (int i = 0; i < count; ++i)
            if (!run("OMP_NUM_THREADS=1 pngquant --speed 4 --force --output '" + (work / set_name(tints) / "own" / ("p" + std::to_string(i) + ".png")).string() +
                     "' 256 '" + source(tints, i) + "'"))
                return false;
        return true;
    });
}

pictures::Picture decoded(const std::string& path)
{
    pc98::host::InputFile file = pc98::host::read_input_file(path, pictures::max_picture_file_bytes, "a picture file");
    pictures::DecodeResult result = pictures::decode_picture(file.bytes);
    return result ? result.picture : pictures::Picture{};
}

pictures::Rgb colour_at(const pictures::Picture& p, size_t i)
{
    if (p.indexed)
        return p.palette[p.pixels[i]];
    return {p.pixels[3 * i], p.pixels[3 * i + 1], p.pixels[3 * i + 2]};
}

// PSNR over red, green and blue of the made picture against its source, in dB.
double psnr(const std::string& made_path, const std::string& source_path)
{
    pictures::Picture made = decoded(made_path), original = decoded(source_path);
    if (made.width != W || original.width != W)
        return NAN;
    double squared = 0;
    for (size_t i = 0; i < size_t(W) * H; ++i) {
        pictures::Rgb a = colour_at(made, i), b = colour_at(original, i);
        squared += (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                   (a.blue - b.blue) * (a.blue - b.blue);
    }
    return 10 * std::log10(255.0 * 255.0 * 3.0 * W * H / squared);
}

double mean_psnr(int tints, const std::string& folder)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += psnr((work / set_name(tints) / folder / ("p" + std::to_string(i) + ".png")).string(), source(tints, i));
    return sum / count;
}

} // namespace

int main(int argc, char** argv)
{
    fs::remove_all(work);
    for (int tints : {1, 4}) {
        make_pictures(tints);
        benchmark::RegisterBenchmark(("tovpal/" + set_name(tints)).c_str(), TovpalSharedPalette, tints)
            ->Iterations(3)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("pngquant/" + set_name(tints)).c_str(), PngquantEachPicture, tints)
            ->Iterations(3)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\ntovpal on 16 pictures beside pngquant on each (the bars: at most 1.5 x the time, 1.5 dB less):\n");
    for (int tints : {1, 4}) {
        const std::string name = set_name(tints);
        double shared = mean_psnr(tints, "shared"), own = mean_psnr(tints, "own");
        std::printf("  %-12s time %.2f x pngquant's; mean PSNR %.2f dB shared, %.2f dB a palette each: %.2f dB less\n",
                    name.c_str(), seconds["tovpal/" + name] / seconds["pngquant/" + name], shared, own, own - shared);
    }
    benchmark::Shutdown();
    fs::remove_all(work);
    return 0;
}
