// The ADPCM encoder, judged through the packs' own decoder: never worse than the greedy choice,
// and exact on any target the decoder can produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>

#include "playback/adpcm.h"
#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/adpcm_least_error.h"

namespace {

// The decoder's output for packed codes from the reset state, as signed samples.
std::vector<int8_t> decode(const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> out(packed.size() * 2);
    playback::AdpcmState state;
    playback::adpcm_decode_bytes(state, packed.data(), packed.size(), out.data());
    return std::vector<int8_t>(out.begin(), out.end());
}

uint64_t squared_error(const std::vector<int8_t>& target, const std::vector<int8_t>& decoded)
{
    EXPECT_GE(decoded.size(), target.size());
    uint64_t sum = 0;
    for (size_t i = 0; i < target.size() && i < decoded.size(); ++i)
        sum += uint64_t((target[i] - decoded[i]) * (target[i] - decoded[i]));
    return sum;
}

int8_t clip8(double x) { return int8_t(std::clamp(std::lround(x), -128L, 127L)); }

std::vector<int8_t> signal(size_t length, const std::function<double(size_t)>& at)
{
    std::vector<int8_t> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = clip8(at(i));
    return out;
}

struct NamedSignal {
    const char* name;
    std::vector<int8_t> samples;
};

std::vector<NamedSignal> signal_table()
{
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0, 30);
    return {
        {"silence", std::vector<int8_t>(500, 0)},
        {"quiet sine", signal(2000, [](size_t i) { return 6 * std::sin(i * 0.05); })},
        {"loud sine", signal(2000, [](size_t i) { return 127 * std::sin(i * 0.031); })},
        {"square", signal(2000, [](size_t i) { return (i / 50) % 2 ? 100.0 : -100.0; })},
        {"clipped extremes", signal(1000, [](size_t i) { return (i / 200) % 2 ? 127.0 : -128.0; })},
        {"ramp", signal(1024, [](size_t i) { return double(i % 256) - 128; })},
        {"impulses", signal(1500, [](size_t i) { return i % 300 == 0 ? 120.0 : 0.0; })},
        {"noise", signal(3000, [&](size_t) { return gauss(random); })},
        {"full-scale noise", signal(3000, [&](size_t) { return double(std::uniform_int_distribution<int>(-128, 127)(random)); })},
        {"chord", signal(6000, [](size_t i) { return 40 * std::sin(i * 0.07) + 30 * std::sin(i * 0.0931) + 20 * std::sin(i * 0.141); })},
        {"odd length", signal(333, [](size_t i) { return 50 * std::sin(i * 0.2); })},
        {"one sample", {42}},
    };
}

// A chord of three bare waveforms at a quarter of full scale each, `period` samples apart in
// pitch as a C major chord is.
std::vector<int8_t> bare_chord(size_t length, double period, bool square)
{
    return signal(length, [=](size_t i) {
        double sum = 0;
        for (const double ratio : {1.0, 1.26, 1.498}) {
            const double phase = std::fmod(double(i) * ratio / period, 1.0);
            sum += square ? (phase < 0.5 ? 1.0 : -1.0) : 2 * phase - 1;
        }
        return 32 * sum;
    });
}

} // namespace

TEST(RozpackAdpcm, SearchEndsWithinATenthOfADecibelOfTheLeastErrorAnyCodesReach)
{
    // Short clips of each kind of sound: a square wave's big jumps want the step grown ahead;
    // chords of bare waveforms jump by half the range over and over (their periods those of a
    // chord at 44100 and at 11025 Hz); noise jumps so often that the step is mostly grown
    // already; a chord of sines moves smoothly. 0.1 dB is a squared error 2.33 % above the least.
    struct Case {
        const char* name;
        std::vector<int8_t> target;
    };
    const std::vector<NamedSignal> signals = signal_table();
    const auto first = [&](const char* name, size_t length) {
        const auto found = std::find_if(signals.begin(), signals.end(), [&](const NamedSignal& s) { return s.name == std::string(name); });
        EXPECT_NE(found, signals.end()) << name;
        return std::vector<int8_t>(found->samples.begin(), found->samples.begin() + long(length));
    };
    for (const Case& c : {Case{"square", first("square", 1000)}, Case{"noise", first("noise", 1000)},
                          Case{"full-scale noise", first("full-scale noise", 1000)}, Case{"chord", first("chord", 1500)},
                          Case{"sawtooth chord", bare_chord(1500, 168.6, false)},
                          Case{"square chord", bare_chord(1500, 168.6, true)},
                          Case{"sawtooth chord, low rate", bare_chord(1500, 42.1, false)},
                          Case{"square chord, low rate", bare_chord(1500, 42.1, true)}}) {
        const uint64_t least = rozpack::least_adpcm_error(c.target);
        const uint64_t searched = squared_error(c.target, decode(rozpack::encode_adpcm(c.target)));
        EXPECT_LE(double(searched), std::pow(10.0, 0.01) * double(least)) << c.name << ": " << searched << " vs " << least;
    }
}

TEST(RozpackAdpcm, SearchIsNeverFartherThanGreedy)
{
    for (const NamedSignal& s : signal_table()) {
        const std::vector<uint8_t> searched = rozpack::encode_adpcm(s.samples);
        const std::vector<uint8_t> greedy = rozpack::encode_adpcm_greedy(s.samples);
        EXPECT_EQ(searched.size(), (s.samples.size() + 1) / 2) << s.name;
        EXPECT_LE(squared_error(s.samples, decode(searched)), squared_error(s.samples, decode(greedy))) << s.name;
    }
}

TEST(RozpackAdpcm, SearchBeatsGreedyWhereTheSignalMoves)
{
    // Where the signal jumps or moves fast, looking ahead pays: at least a tenth less squared error.
    const std::set<std::string> moving = {"square", "clipped extremes", "ramp", "noise", "full-scale noise", "chord"};
    for (const NamedSignal& s : signal_table()) {
        if (!moving.count(s.name))
            continue;
        const uint64_t searched = squared_error(s.samples, decode(rozpack::encode_adpcm(s.samples)));
        const uint64_t greedy = squared_error(s.samples, decode(rozpack::encode_adpcm_greedy(s.samples)));
        EXPECT_LT(searched * 10, greedy * 9) << s.name << ": " << searched << " vs " << greedy;
    }
}

TEST(RozpackAdpcm, GreedyTakesTheNearestCodeEachTime)
{
    // After the reset (predictor 0, step 16) the codes give predictors 2, 4, ..., 16 and -2 .. -16;
    // the target 5 wants predictor -6 (the output is its complement): code 0xA (-(3 x 16) / 8).
    const std::vector<uint8_t> packed = rozpack::encode_adpcm_greedy(std::vector<int8_t>{5});
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_EQ(packed[0] & 15, 0xA);
}

TEST(RozpackAdpcm, GreedyChoosesSampleBySampleFromTheStateItReached)
{
    // Worked through the decoder's rules by hand (each target t wants the predictor -t - 1):
    // - -17: from (0, step 16) code 7 gives exactly 16, index 8 (step 34); -31: of 16 +- 4 .. 34
    //   the nearest to 30 is 28 (code 2), index 7 (step 31); -61: 28 + 31 = 59 (code 7), index
    //   15 (step 66); 127 wants -128, and the farthest down, 59 - 66 = -7 (code 15), is nearest.
    // - An odd count repeats its last target: 60 again from 59, step 66: 59 + 8 (code 0).
    // - 1, 3: -2 then -4 (code 8 twice, index held at 0); 40 wants -41, the most one step of 16
    //   reaches is -20 (code 15), index 8; 41 wants -42: -20 - 21 = -41 (code 12).
    struct Case {
        std::vector<int8_t> target;
        std::vector<uint8_t> packed;
    };
    for (const Case& c : {Case{{-17, -31, -61, 127}, {0x27, 0xF7}}, Case{{-17, -31, -61}, {0x27, 0x07}},
                          Case{{1, 3, 40, 41}, {0x88, 0xCF}}}) {
        EXPECT_EQ(rozpack::encode_adpcm_greedy(c.target), c.packed) << int(c.target[0]) << ", " << c.target.size();
    }
}

TEST(RozpackAdpcm, ProducibleTargetsAreFoundExactly)
{
    struct Case {
        const char* name;
        size_t codes;
        int magnitude_limit;  // codes drawn with magnitudes 0..limit, either sign
    };
    // Large magnitudes saturate the predictor often; long runs cross the encoder's blocks.
    for (const Case& c : {Case{"small steps", 4000, 3}, Case{"any code", 4000, 7}, Case{"mid steps", 4001, 5},
                          Case{"long run", 20000, 4}, Case{"two codes", 2, 7}}) {
        std::mt19937 random(unsigned(c.codes * 31 + c.magnitude_limit));
        std::uniform_int_distribution<int> magnitude(0, c.magnitude_limit), sign(0, 1);
        std::vector<uint8_t> codes((c.codes + 1) / 2);
        for (uint8_t& byte : codes)
            for (int nibble = 0; nibble < 2; ++nibble)
                byte |= uint8_t((magnitude(random) | sign(random) << 3) << (4 * nibble));
        std::vector<int8_t> target = decode(codes);
        target.resize(c.codes);
        const std::vector<int8_t> again = decode(rozpack::encode_adpcm(target));
        EXPECT_EQ(squared_error(target, again), 0u) << c.name;
    }
}

TEST(RozpackAdpcm, EmptyTargetGivesNoBytes)
{
    EXPECT_TRUE(rozpack::encode_adpcm({}).empty());
    EXPECT_TRUE(rozpack::encode_adpcm_greedy({}).empty());
}
