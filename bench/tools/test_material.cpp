#include "test_material.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/rozpack/resample.h"
#include "tools/rozpack/sound_file.h"

namespace {

constexpr double pi = 3.14159265358979323846;

TestSound render_speech(const std::string& name, const std::string& voice, const std::string& text)
{
    char path[] = "/tmp/rozpack_speech_XXXXXX.wav";
    const int fd = mkstemps(path, 4);
    if (fd < 0)
        return {};
    close(fd);
    const std::string command =
        "espeak-ng -v " + voice + " -w " + path + " \"" + text + "\" >/dev/null 2>&1";
    TestSound sound{name, 0, {}};
    if (std::system(command.c_str()) == 0)
        if (auto read = rozpack::read_sound(path)) {
            sound.rate = read->rate;
            sound.samples = std::move(read->samples);
        }
    unlink(path);
    return sound;
}

// Deterministic noise for the percussion.
double noise(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return double(int32_t(seed)) / 2147483648.0;
}

double note_frequency(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// One tone with a few harmonics under an attack-decay envelope, added into `out`.
void add_tone(std::vector<double>& out, int rate, double start, double length, double frequency, double level)
{
    const size_t first = size_t(start * rate);
    const size_t count = size_t(length * rate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-2.5 * t);
        const double phase = 2 * pi * frequency * t;
        const double tone = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        out[first + i] += level * envelope * tone;
    }
}

void add_drum(std::vector<double>& out, int rate, double start, double decay, double level, uint32_t& seed)
{
    const size_t first = size_t(start * rate);
    for (size_t i = 0; i < size_t(0.3 * rate) && first + i < out.size(); ++i) {
        const double t = double(i) / rate;
        out[first + i] += level * std::exp(-t / decay) * noise(seed);
    }
}

TestSound synthesize_music(int rate)
{
    TestSound music{"music (chords, drums)", rate, std::vector<double>(size_t(rate * 4.0), 0.0)};
    const int chords[4][3] = {{-9, -5, -2}, {-4, 0, 3}, {-7, -3, 0}, {-2, 2, 5}};  // C, F, A minor, G
    uint32_t seed = 12345;
    for (int bar = 0; bar < 4; ++bar) {
        for (int note : chords[bar])
            add_tone(music.samples, rate, bar * 1.0, 1.0, note_frequency(note), 0.12);
        add_tone(music.samples, rate, bar * 1.0, 1.0, note_frequency(chords[bar][0] - 24), 0.2);
        for (int beat = 0; beat < 4; ++beat)
            add_drum(music.samples, rate, bar + beat * 0.25, beat % 2 ? 0.02 : 0.06, beat % 2 ? 0.15 : 0.3, seed);
    }
    return music;
}

// A chord of three bare waveforms, each a quarter of full scale: every edge of a square or the
// fall of a sawtooth is a jump of half the range, over and over.
TestSound synthesize_chord(const std::string& name, int rate, bool square)
{
    TestSound chord{name, rate, std::vector<double>(size_t(rate * 2.0), 0.0)};
    for (int note : {-9, -5, -2})  // C major
        for (size_t i = 0; i < chord.samples.size(); ++i) {
            const double phase = std::fmod(double(i) / rate * note_frequency(note), 1.0);
            chord.samples[i] += 0.25 * (square ? (phase < 0.5 ? 1.0 : -1.0) : 2 * phase - 1);
        }
    return chord;
}

// The same speech at 44100 Hz, the rate of most recorded input, through rozpack's resampler.
TestSound at_44100(const TestSound& sound)
{
    TestSound out{sound.name, 44100, {}};
    auto resampler = rozpack::Resampler::create(sound.rate, 44100);
    if (!resampler || resampler->process(sound.samples, out.samples) || resampler->process({}, out.samples))
        return {};
    out.samples.resize(size_t(rozpack::resampled_length(sound.samples.size(), sound.rate, 44100)), 0.0);
    return out;
}

} // namespace

std::vector<TestSound> speech_material()
{
    std::vector<TestSound> sounds;
    for (auto& sound : {render_speech("speech (en)", "en",
                                      "The quick brown fox jumps over the lazy dog. "
                                      "Sound packs hold samples for the beeper and the sound board."),
                        render_speech("speech (ja)", "ja", "konnichiwa. kore wa onsei no tesuto desu.")})
        if (!sound.samples.empty()) {
            sounds.push_back(sound);
            sounds.push_back(at_44100(sound));
        }
    if (sounds.empty())
        std::fprintf(stderr, "espeak-ng not found: no speech material\n");
    return sounds;
}

std::vector<TestSound> music_material()
{
    return {synthesize_music(44100), synthesize_music(22050), synthesize_music(11025)};
}

std::vector<TestSound> harsh_material()
{
    std::vector<TestSound> sounds;
    for (bool square : {false, true})
        for (int rate : {44100, 22050, 11025})
            sounds.push_back(synthesize_chord(square ? "square chord" : "sawtooth chord", rate, square));
    return sounds;
}

TestSound white_noise()
{
    TestSound sound{"white noise", 44100, std::vector<double>(size_t(44100 * 2.0))};
    uint32_t seed = 2024;
    for (double& x : sound.samples)
        x = noise(seed);
    return sound;
}
