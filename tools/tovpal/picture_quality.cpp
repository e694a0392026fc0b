#include "tools/tovpal/picture_quality.h"

#include <cmath>
#include <limits>

#include "tools/tovpal/pixel_colour.h"

namespace tovpal {
namespace {

struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 0;  // colours multiplied by alpha, 0 to 255
};

Rgba weighted(pictures::Rgb colour, bool opaque)
{
    if (!opaque)
        return {};
    return {double(colour.red), double(colour.green), double(colour.blue), 255.0};
}

} // namespace

double alpha_weighted_psnr(const pictures::Picture& source, const std::vector<uint8_t>& numbers,
                           const std::vector<pictures::Rgb>& palette, std::optional<int> transparent)
{
    double squared_error = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        Rgba want = weighted(pixel_colour(source, i), source.is_opaque(i));
        bool clear = transparent && numbers[i] == *transparent;
        Rgba got = weighted(numbers[i] < palette.size() ? palette[numbers[i]] : pictures::Rgb{}, !clear);
        double dr = want.red - got.red, dg = want.green - got.green, db = want.blue - got.blue;
        double da = want.alpha - got.alpha;
        squared_error += dr * dr + dg * dg + db * db + da * da;
    }
    if (squared_error == 0 || numbers.empty())
        return std::numeric_limits<double>::infinity();
    double mean = squared_error / (4.0 * double(numbers.size()));
    return 10.0 * std::log10(255.0 * 255.0 / mean);
}

} // namespace tovpal
