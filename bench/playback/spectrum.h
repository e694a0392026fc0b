// Signal-to-noise ratio of a tone: the power near the strongest line close to the tone against
// everything else from 30 Hz up to 8 kHz, from a windowed FFT of the signal.
#pragma once
#include <vector>

namespace playback_bench {

constexpr double band_low_hz = 30, band_high_hz = 8000;

// `samples` at `rate` Hz; the analysis takes the largest power-of-two run from the start.
double tone_snr_db(const std::vector<double>& samples, double rate, double tone_hz);

} // namespace playback_bench
