// Rate conversion with libsoxr at its high quality setting, fed block by block.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tools/rozpack/result.h"

struct soxr;

namespace rozpack {

// The length a sound of `frames` frames has at `output_rate`: round(frames x output / input),
// and at least one point for a sound that has any.
uint64_t resampled_length(uint64_t frames, int input_rate, int output_rate);

class Resampler {
public:
    static Result<Resampler> create(int input_rate, int output_rate);

    // Converts one block, appending what is ready to `out`; an empty block ends the sound and
    // drains what the filter still holds.
    Status process(std::span<const double> block, std::vector<double>& out);

private:
    struct Deleter {
        void operator()(soxr* converter) const;
    };
    std::unique_ptr<soxr, Deleter> converter_;
    double ratio_ = 1.0;
};

// Signed 8-bit points from `input_rate` to `output_rate`, exactly resampled_length() points
// long; the same points when the rates are equal.
Result<std::vector<int8_t>> resample_pcm8(std::span<const int8_t> points, int input_rate, int output_rate);

} // namespace rozpack
