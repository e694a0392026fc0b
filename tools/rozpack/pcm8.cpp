#include "tools/rozpack/pcm8.h"

#include <algorithm>
#include <cmath>

namespace rozpack {

std::vector<int8_t> to_pcm8(std::span<const double> samples)
{
    std::vector<int8_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](double x) {
        const double scaled = std::round(x * 128.0);  // std::round takes halves away from zero
        return int8_t(std::clamp(scaled, -128.0, 127.0));
    });
    return out;
}

} // namespace rozpack
