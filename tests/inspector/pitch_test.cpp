// Samples at any rate the board can play sound at their own pitch through -H: a tone is put
// into a pack at each rate, played by melvar into a WAV file, and its frequency measured from
// the rendered sound by timing its rising crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "melvar_harness.h"
#include "tests/platform/wav_file.h"

namespace inspector_test {
namespace {

// The left channel of the machine's stereo sound.
std::vector<int16_t> left_channel(const pc98::test::Wav& wav)
{
    std::vector<int16_t> left;
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2)
        left.push_back(wav.samples[i]);
    return left;
}

struct Measured {
    double frequency = 0;  // Hz
    size_t periods = 0;    // rising crossings: the periods heard
};

// Rising crossings with hysteresis (up through +band after being below -band): the frequency is
// the number of whole periods between the first and the last over the time between them.
Measured measure(const std::vector<int16_t>& sound, int rate)
{
    int16_t peak = 0;
    for (int16_t v : sound)
        peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
    const int band = peak / 4;
    std::vector<size_t> rising;
    bool low = false;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (sound[i] < -band)
            low = true;
        else if (low && sound[i] > band) {
            rising.push_back(i);
            low = false;
        }
    }
    if (rising.size() < 20)
        return {0, rising.size()};
    return {double(rising.size() - 1) * rate / double(rising.back() - rising.front()), rising.size()};
}

class BoardPitch : public MelvarTest, public testing::WithParamInterface<uint16_t> {};

TEST_P(BoardPitch, SoundsAtTheSamplesOwnPitch)
{
    const uint16_t rate = GetParam();
    // A quarter of the rate (at most 1 kHz) at 45 degrees, so that no point is 0; 3 s long, and
    // at least 1100 points, so that the board's FIFO is refilled more than twice.
    const double tone = std::min(rate / 4.0, 1000.0);
    std::vector<uint8_t> data(std::max<size_t>(size_t(rate) * 3, 1100));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * tone * double(i) / rate + M_PI / 4))));
    write_file(scratch / "p.roz", pack_bytes("T", {TestRecord{0, "TONE", rate, data}}));
    std::ofstream(scratch / "keys.txt") << "0.1 0\n" << 0.5 + double(data.size()) / rate << " x\n";
    pc98::Settings settings = quiet_settings();
    settings.key_script = (scratch / "keys.txt").string();
    settings.audio = "wav:" + (scratch / "out.wav").string();
    ASSERT_EQ(run_melvar({"-H", "p"}, settings).exit_code, 0);

    const pc98::test::Wav wav = pc98::test::read_wav(scratch / "out.wav");
    ASSERT_EQ(wav.channels, 2);
    const Measured heard = measure(left_channel(wav), int(wav.rate));
    EXPECT_NEAR(heard.frequency / tone, 1.0, 0.005) << rate << " Hz sample: " << heard.frequency << " Hz for a " << tone
                                                    << " Hz tone";
    // All of it is heard: frames lost from a refill would cut periods out.
    const double periods = tone * double(data.size()) / rate;
    EXPECT_NEAR(double(heard.periods), periods, 2 + periods * 0.005) << rate << " Hz sample";
}

// From the slowest rate whose refill fits the board's FIFO (131 Hz: 512 x 4130 / 131 frames and
// the 256 bytes still in it make 32768 bytes) to the fastest, across every board rate.
INSTANTIATE_TEST_SUITE_P(Rates, BoardPitch,
                         testing::Values(131, 250, 1000, 1999, 2000, 4130, 5000, 8000, 11025, 16540, 22050, 30000,
                                         44100),
                         [](const testing::TestParamInfo<uint16_t>& info) { return std::to_string(info.param) + "Hz"; });

} // namespace
} // namespace inspector_test
