// A radix-2 fast Fourier transform, in place, for the benchmarks' spectrum measurements.
#pragma once
#include <complex>
#include <vector>

namespace bench_common {

// `a.size()` must be a power of two.
void fft(std::vector<std::complex<double>>& a);

} // namespace bench_common
