// The legend and status texts: keys by sample, names cut to their columns without splitting a
// Shift-JIS character, samples without a key shown by number, the status within 79 columns.
#include <gtest/gtest.h>

#include "inspector/player_display.h"

namespace inspector {
namespace {

TEST(PlayerDisplay, KeysRunFromDigitsToLetters)
{
    const std::vector<std::pair<uint16_t, std::optional<char>>> cases = {
        {0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, std::nullopt}, {255, std::nullopt}};
    for (const auto& [index, key] : cases)
        EXPECT_EQ(key_of_sample(index), key) << index;
}

TEST(PlayerDisplay, TheLegendHasFourKeysALine)
{
    std::vector<std::string> names;
    for (int i = 0; i < 38; ++i)
        names.push_back("S" + std::to_string(i));
    names[1] = "sixteen-bytes-xy";
    names[2] = "seventeen-bytes-x";
    const std::string legend = key_legend(names);
    EXPECT_EQ(legend.substr(0, legend.find("  4 ")),
              "\nkeys:\n  0 S0               1 sixteen-bytes-xy 2 seventeen-bytes- 3 S3\n");
    const std::string gap(14, ' ');  // a 3-byte name padded to 16, then the separating blank
    EXPECT_NE(legend.find("\n  W S32" + gap + "X S33" + gap + "Y S34" + gap + "Z S35\n  space"), std::string::npos)
        << legend;
    EXPECT_EQ(legend.find("S36"), std::string::npos) << "no key, no entry";
}

// A key at another rate restarts the engine and silences what sounds: the legend says so when
// the samples' rates differ and each plays at its own, within 79 columns.
TEST(PlayerDisplay, TheLegendWarnsOfMixedRates)
{
    const std::string restarts = " Hz: a key at another rate restarts the engine,\n"
                                 "  which silences the voices sounding (-Rn plays every sample at one rate)\n";
    struct Case {
        std::vector<uint16_t> rates;
        bool follow_sample_rate;
        std::string note;
    };
    const std::vector<Case> cases = {
        {{8000, 8000, 8000}, true, ""},
        {{11025, 8000, 11025}, false, ""},  // -R: one rate for all
        {{}, true, ""},
        {{11025, 8000, 11025}, true, "  rates 8000 and 11025" + restarts},
        {{44100, 22050, 8000, 22050}, true, "  rates 8000, 22050 and 44100" + restarts},
        {{8000, 11025, 16000, 22050, 44100}, true, "  5 rates from 8000 to 44100" + restarts},
    };
    for (const Case& c : cases) {
        const std::string note = mixed_rates_note(c.rates, c.follow_sample_rate);
        EXPECT_EQ(note, c.note);
        for (size_t start = 0, end; (end = note.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 79u) << note;
    }
}

TEST(PlayerDisplay, StatusShowsEachVoiceInItsColumns)
{
    // "音声サンプル" in Shift-JIS: six two-byte characters, 12 columns.
    const std::vector<std::string> names = {"A.PCM", "\x89\xb9\x90\xba\x83\x54\x83\x93\x83\x76\x83\x8b",
                                            "very-long-name16"};
    std::vector<std::string> many = names;
    many.resize(40, "X");
    struct Case {
        std::array<std::optional<uint16_t>, 4> voices;
        const std::vector<std::string>* names;
        uint16_t rate;
        OutputDevice device;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{}, &names, 16540, OutputDevice::Board86, "[-] [-] [-] [-]  16540 Hz  86 board"},
        {{0, std::nullopt, 1, std::nullopt}, &names, 8000, OutputDevice::Beeper,
         "[0 A.PCM] [-] [1 \x89\xb9\x90\xba\x83\x54\x83\x93] [-]  8000 Hz  beeper"},  // 4 characters of 6
        {{2, 2, 2, 2}, &names, 44100, OutputDevice::Ssg,
         "[2 very-long] [2 very-long] [2 very-long] [2 very-long]  44100 Hz  SSG"},
        {{39, 36, 35, std::nullopt}, &many, 11025, OutputDevice::Beeper, "[39 X] [36 X] [Z X] [-]  11025 Hz  beeper"},
    };
    for (const Case& c : cases) {
        const std::string text = status_text(c.voices, *c.names, c.rate, c.device);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), 79u);
    }
}

} // namespace
} // namespace inspector
