// Speech and music for measuring the ADPCM encoder, made at run time by the project itself:
// speech rendered by espeak-ng, music from a small synthesizer of chords and percussion noise,
// chords of bare sawtooth and square waves, and white noise as the worst case.
#pragma once
#include <string>
#include <vector>

struct TestSound {
    std::string name;
    int rate = 0;
    std::vector<double> samples;  // full scale -1..1
};

// Empty (with a note on stderr) when espeak-ng cannot be run.
std::vector<TestSound> speech_material();
std::vector<TestSound> music_material();
// Chords of sawtooth and square waves: jumps of half the range at every edge.
std::vector<TestSound> harsh_material();
// Full-scale white noise at 44100 Hz: a big jump almost every sample, the search's slowest input.
TestSound white_noise();
