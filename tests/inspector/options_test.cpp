#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector/options.h"

namespace inspector {
namespace {

struct OptionCase {
    std::vector<std::string> arguments;
    OutputDevice device;
    uint16_t rate;
    bool follow;
    std::optional<size_t> pack;
};

void PrintTo(const OptionCase& c, std::ostream* out)
{
    if (c.arguments.empty())
        *out << "no_arguments";
    for (size_t i = 0; i < c.arguments.size(); ++i)
        *out << (i ? "_" : "") << (c.arguments[i].empty() ? "(empty)" : c.arguments[i]);
}

class OptionScan : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionScan, GivesDeviceRateAndPackArgument)
{
    const OptionCase& c = GetParam();
    const Options options = scan_options(c.arguments);
    EXPECT_EQ(options.output_device, c.device);
    EXPECT_EQ(options.playback_rate, c.rate);
    EXPECT_EQ(options.follow_sample_rate, c.follow);
    EXPECT_EQ(options.pack_argument, c.pack);
}

constexpr auto list = OutputDevice::ListOnly;
constexpr auto beeper = OutputDevice::Beeper;
constexpr auto ssg = OutputDevice::Ssg;
constexpr auto board = OutputDevice::Board86;

INSTANTIATE_TEST_SUITE_P(
    Rules, OptionScan,
    testing::Values(
        OptionCase{{}, list, 16540, true, std::nullopt},
        OptionCase{{"-b"}, beeper, 16540, true, std::nullopt},     // no pack name
        OptionCase{{"pack"}, list, 16540, true, 0},
        OptionCase{{"-x", "pack"}, list, 16540, true, 1},          // unknown letter
        OptionCase{{"-", "/", "pack"}, list, 16540, true, 2},      // no letter at all
        OptionCase{{"-bs", "pack"}, beeper, 16540, true, 1},       // second character only
        OptionCase{{"-s", "-b", "pack"}, beeper, 16540, true, 2},  // the last device wins
        OptionCase{{"-b", "-s", "pack"}, ssg, 16540, true, 2},
        OptionCase{{"/H", "pack"}, board, 16540, true, 1},
        OptionCase{{"-h", "pack"}, board, 16540, true, 1},
        OptionCase{{"-S", "pack"}, ssg, 16540, true, 1},
        OptionCase{{"pack", "-b"}, list, 16540, true, 0},          // options end at the pack
        OptionCase{{"-b", "/home/me/voice.roz"}, beeper, 16540, true, 1},  // a host path, not an option
        OptionCase{{"/b/", "pack"}, list, 16540, true, 0},       // a second "/" makes it a path
        OptionCase{{"-b", "one", "two"}, beeper, 16540, true, 1},
        OptionCase{{"-r", "pack"}, list, 16540, true, 1},          // -R without digits
        OptionCase{{"-Rx", "pack"}, list, 16540, true, 1},
        OptionCase{{"-R0", "pack"}, list, 2000, false, 1},
        OptionCase{{"-R1999", "pack"}, list, 2000, false, 1},
        OptionCase{{"-R2000", "pack"}, list, 2000, false, 1},
        OptionCase{{"-r11025", "pack"}, list, 11025, false, 1},
        OptionCase{{"/R44100", "pack"}, list, 44100, false, 1},
        OptionCase{{"-R44101", "pack"}, list, 44100, false, 1},
        OptionCase{{"-R99999", "pack"}, list, 44100, false, 1},
        OptionCase{{"-R99999999999999999999", "pack"}, list, 44100, false, 1},
        OptionCase{{"-R000000022050", "pack"}, list, 22050, false, 1},
        OptionCase{{"-R22050abc", "pack"}, list, 22050, false, 1},
        OptionCase{{"-R22k", "pack"}, list, 2000, false, 1},
        OptionCase{{"-R8000", "-R", "pack"}, list, 8000, false, 2},  // a later bare -R keeps it
        OptionCase{{"-R8000", "-B", "pack"}, beeper, 8000, false, 2},
        OptionCase{{"", "-b"}, list, 16540, true, 0}));            // an empty argument is a name

// Each -R not taken as written gets one note naming it and what plays instead; one taken as
// written gets none.
TEST(OptionScan, NotesEachRateItChanges)
{
    const std::string own_rate = ": no rate (digits right after -R): ignored; each sample plays at its own rate";
    const struct {
        const char* argument;
        std::string note;  // empty: none
    } cases[] = {
        {"-R", "-R" + own_rate},
        {"-r", "-r" + own_rate},
        {"-Rabc", "-Rabc" + own_rate},
        {"-R-5", "-R-5" + own_rate},
        {"-R0", "-R0: 0 Hz is below the lowest rate, 2000 Hz: plays at 2000 Hz"},
        {"-R1999", "-R1999: 1999 Hz is below the lowest rate, 2000 Hz: plays at 2000 Hz"},
        {"-R44101", "-R44101: 44101 Hz is above the highest rate, 44100 Hz: plays at 44100 Hz"},
        {"-R99999", "-R99999: 99999 Hz is above the highest rate, 44100 Hz: plays at 44100 Hz"},
        {"-R0099999999999999999999", "-R0099999999999999999999: 99999999999999999999 Hz is above the highest rate, "
                                     "44100 Hz: plays at 44100 Hz"},
        {"-R22050abc", "-R22050abc: \"abc\" after the rate is ignored: plays at 22050 Hz"},
        {"-R22k", "-R22k: \"k\" after the rate is ignored, and 22 Hz is below the lowest rate, 2000 Hz: plays at 2000 Hz"},
        {"-R2000", ""},
        {"-R44100", ""},
        {"-R000000022050", ""},
    };
    for (const auto& c : cases) {
        const Options options = scan_options(std::vector<std::string>{c.argument, "pack"});
        if (c.note.empty()) {
            EXPECT_TRUE(options.rate_notes.empty()) << c.argument;
        } else {
            EXPECT_EQ(options.rate_notes, std::vector<std::string>{c.note}) << c.argument;
        }
    }
    EXPECT_EQ(scan_options(std::vector<std::string>{"-R0", "-R", "pack"}).rate_notes.size(), 2u) << "one note each";
}

} // namespace
} // namespace inspector
