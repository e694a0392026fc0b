// Rate conversion with libsoxr at its high quality setting.
#pragma once
#include <span>
#include <vector>

#include "tools/rozpack/result.h"

namespace rozpack {

// The sound at `output_rate`: round(n x output_rate / input_rate) samples for n input samples.
Result<std::vector<double>> resample(std::span<const double> samples, int input_rate, int output_rate);

} // namespace rozpack
