#include "spectrum.h"

#include "bench/common/fft.h"

#include <cmath>
#include <complex>
#include <numeric>

namespace playback_bench {
namespace {

using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
constexpr double tone_half_width_hz = 15;  // the window's main lobe lies well inside


// Four-term Blackman-Harris: side lobes near -92 dB, far below the figures measured.
double window(size_t k, size_t n)
{
    const double x = 2 * pi * double(k) / double(n);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

} // namespace

double tone_snr_db(const std::vector<double>& samples, double rate, double tone_hz)
{
    size_t n = 1;
    while (n * 2 <= samples.size())
        n *= 2;
    const double mean = std::accumulate(samples.begin(), samples.begin() + long(n), 0.0) / double(n);
    std::vector<Complex> spectrum(n);
    for (size_t k = 0; k < n; ++k)
        spectrum[k] = (samples[k] - mean) * window(k, n);
    bench_common::fft(spectrum);

    const double bin_hz = rate / double(n);
    size_t peak = size_t(tone_hz * 0.95 / bin_hz);
    for (size_t b = peak; double(b) * bin_hz <= tone_hz * 1.05; ++b)
        if (std::norm(spectrum[b]) > std::norm(spectrum[peak]))
            peak = b;
    double signal = 0, noise = 0;
    for (size_t b = 1; double(b) * bin_hz <= band_high_hz; ++b) {
        const double hz = double(b) * bin_hz;
        if (std::abs(hz - double(peak) * bin_hz) <= tone_half_width_hz)
            signal += std::norm(spectrum[b]);
        else if (hz >= band_low_hz)
            noise += std::norm(spectrum[b]);
    }
    return 10 * std::log10(signal / noise);
}

} // namespace playback_bench
