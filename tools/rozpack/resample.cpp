#include "tools/rozpack/resample.h"

#include <soxr.h>

#include <cmath>
#include <string>

#include "tools/rozpack/pcm8.h"

namespace rozpack {

uint64_t resampled_length(uint64_t frames, int input_rate, int output_rate)
{
    if (frames == 0)
        return 0;
    const uint64_t rounded = uint64_t(std::llround(double(frames) * output_rate / input_rate));
    return rounded ? rounded : 1;
}

void Resampler::Deleter::operator()(soxr* converter) const { soxr_delete(converter); }

Result<Resampler> Resampler::create(int input_rate, int output_rate)
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    Resampler resampler;
    resampler.converter_.reset(soxr_create(input_rate, output_rate, 1, &error, &io, &quality, nullptr));
    if (error || !resampler.converter_)
        return Failure{std::string("resampling failed: ") + (error ? error : "no converter")};
    resampler.ratio_ = double(output_rate) / input_rate;
    return resampler;
}

Status Resampler::process(std::span<const double> block, std::vector<double>& out)
{
    const bool last = block.empty();
    // Room for this block's share and the filter's delay; when draining, until nothing comes.
    const size_t room = size_t(double(block.size()) * ratio_) + 4096;
    for (;;) {
        const size_t before = out.size();
        out.resize(before + room);
        size_t consumed = 0, produced = 0;
        const soxr_error_t error = soxr_process(converter_.get(), last ? nullptr : block.data(), block.size(),
                                                &consumed, out.data() + before, room, &produced);
        out.resize(before + produced);
        if (error)
            return Failure{std::string("resampling failed: ") + error};
        block = block.subspan(consumed);
        if (last ? produced == 0 : block.empty())
            return std::nullopt;
    }
}

Result<std::vector<int8_t>> resample_pcm8(std::span<const int8_t> points, int input_rate, int output_rate)
{
    if (input_rate == output_rate)
        return std::vector<int8_t>(points.begin(), points.end());
    Result<Resampler> resampler = Resampler::create(input_rate, output_rate);
    if (!resampler)
        return Failure{resampler.error()};
    std::vector<double> input, output;
    input.reserve(points.size());
    for (int8_t point : points)
        input.push_back(point / 128.0);
    for (const std::span<const double> block : {std::span<const double>(input), std::span<const double>()})
        if (Status failed = resampler->process(block, output))
            return Failure{failed->message};
    // The converter may stop a point short of the rounded length.
    output.resize(size_t(resampled_length(points.size(), input_rate, output_rate)), 0.0);
    return to_pcm8(output);
}

} // namespace rozpack
