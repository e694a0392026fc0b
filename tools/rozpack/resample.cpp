#include "tools/rozpack/resample.h"

#include <soxr.h>

#include <cmath>
#include <string>

namespace rozpack {

Result<std::vector<double>> resample(std::span<const double> samples, int input_rate, int output_rate)
{
    if (input_rate == output_rate || samples.empty())
        return std::vector<double>(samples.begin(), samples.end());

    const size_t wanted = size_t(std::llround(double(samples.size()) * output_rate / input_rate));
    std::vector<double> out(wanted);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t produced = 0;
    const soxr_error_t error = soxr_oneshot(input_rate, output_rate, 1, samples.data(), samples.size(),
                                            nullptr, out.data(), out.size(), &produced, &io,
                                            &quality, nullptr);
    if (error)
        return Failure{std::string("resampling failed: ") + error};
    out.resize(wanted, 0.0);  // the converter may stop a sample short of the rounded length
    return out;
}

} // namespace rozpack
