// Making packs: the bytes of a tiny pack worked out by hand, the conversions to 8-bit PCM,
// mixing down, resampling, and the refused inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "rozpack_test_files.h"
#include "tools/rozpack/pack_format.h"

using namespace rozpack_test;

namespace {

void append(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> more) { bytes.insert(bytes.end(), more); }

// The samples of the pack's single 8-bit record, read by the pack reader.
std::vector<int8_t> single_record_samples(const std::string& pack_path, uint16_t* rate = nullptr)
{
    const auto pack = rozpack::parse_pack(read_bytes(pack_path));
    EXPECT_TRUE(pack) << pack.error();
    if (!pack || pack->records.size() != 1)
        return {};
    if (rate)
        *rate = pack->records[0].rate;
    return std::vector<int8_t>(pack->records[0].data.begin(), pack->records[0].data.end());
}

} // namespace

TEST(RozpackMake, TinyPackBytesAreExact)
{
    ScratchFolder folder;
    // Three 8-bit values; the 8-bit WAV stores them as 0x80 + value.
    write_wav(folder.path("a.wav"), 8000, 1, 8, {-128 * 256, 0, 127 * 256});
    const RunResult run = run_rozpack({folder.path("t.roz"), "--author", "TEAM", folder.path("a.wav")});
    ASSERT_EQ(run.exit_code, 0) << run.err;

    std::vector<uint8_t> expected = {'R', 'O', 'Z', 0, 0, 0, 0, 0};
    append_text(expected, "TEAM", 32);
    append(expected, {0x00});                    // format 0, 8-bit PCM
    append_text(expected, "a.wav", 16);          // source name
    append(expected, {0x40, 0x1F});              // 8000 Hz
    append(expected, {0x03, 0x00, 0x00, 0x00});  // 3 data bytes
    append(expected, {0x80, 0x00, 0x7F});
    ASSERT_EQ(expected.size(), 40u + 23u + 3u);
    EXPECT_EQ(read_bytes(folder.path("t.roz")), expected);
    // Nothing else is left behind (no temporary file).
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"a.wav", "t.roz"}));
}

TEST(RozpackMake, AuthorIsStoredInShiftJis)
{
    ScratchFolder folder;
    write_wav(folder.path("a.wav"), 8000, 1, 8, {0});
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), "--author", "テスト", folder.path("a.wav")}).exit_code, 0);
    const std::vector<uint8_t> bytes = read_bytes(folder.path("t.roz"));
    // katakana te, su, to in Shift-JIS, then zero padding
    const std::vector<uint8_t> author(bytes.begin() + 8, bytes.begin() + 15);
    EXPECT_EQ(author, (std::vector<uint8_t>{0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x00}));
}

TEST(RozpackMake, SixteenBitValuesRoundToNearestAndClip)
{
    // 16-bit value v becomes v / 256 rounded to nearest (halves away from zero), clipped.
    const std::vector<std::pair<short, int8_t>> cases = {
        {0, 0},      {127, 0},      {128, 1},        {-128, -1},   {-127, 0},   {383, 1},
        {384, 2},    {-384, -2},    {256, 1},        {-256, -1},   {32512, 127}, {32639, 127},
        {32640, 127}, {32767, 127}, {-32512, -127},  {-32640, -128}, {-32768, -128}};
    std::vector<short> input;
    for (const auto& [wide, narrow] : cases)
        input.push_back(wide);
    ScratchFolder folder;
    write_wav(folder.path("w.wav"), 11025, 1, 16, input);
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path("w.wav")}).exit_code, 0);
    const std::vector<int8_t> samples = single_record_samples(folder.path("t.roz"));
    ASSERT_EQ(samples.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(samples[i], cases[i].second) << "16-bit value " << cases[i].first;
}

TEST(RozpackMake, StereoIsMixedToTheMeanOfItsChannels)
{
    const std::vector<short> stereo = {10 * 256, 20 * 256,    // 15
                                       1000, -1000,           // 0
                                       3 * 256, 4 * 256,      // 3.5 -> 4
                                       -3 * 256, -4 * 256,    // -3.5 -> -4
                                       32767, 32767,          // clipped to 127
                                       -32768, -32768,        // -128
                                       -32768, 32767};        // -0.5 / 256 -> 0
    ScratchFolder folder;
    write_wav(folder.path("s.wav"), 22050, 2, 16, stereo);
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path("s.wav")}).exit_code, 0);
    uint16_t rate = 0;
    EXPECT_EQ(single_record_samples(folder.path("t.roz"), &rate), (std::vector<int8_t>{15, 0, 4, -4, 127, -128, 0}));
    EXPECT_EQ(rate, 22050);
}

TEST(RozpackMake, RateOptionResamplesToTheRoundedLength)
{
    struct Case {
        int from, to;
        size_t input_length, expected_length;
    };
    for (const Case& c : {Case{8000, 11025, 1000, 1378}, Case{22050, 8000, 2205, 800}, Case{44100, 8000, 4411, 800},
                          Case{8000, 16000, 1001, 2002}}) {
        // A 200 Hz tone at half scale; it must come out at about the same level.
        std::vector<short> tone(c.input_length);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = short(16384 * std::sin(2 * M_PI * 200.0 * double(i) / c.from));
        ScratchFolder folder;
        write_wav(folder.path("tone.wav"), c.from, 1, 16, tone);
        const RunResult run = run_rozpack({folder.path("t.roz"), "--rate", std::to_string(c.to), folder.path("tone.wav")});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        uint16_t rate = 0;
        const std::vector<int8_t> samples = single_record_samples(folder.path("t.roz"), &rate);
        EXPECT_EQ(rate, c.to);
        EXPECT_EQ(samples.size(), c.expected_length) << c.from << " -> " << c.to;
        double energy = 0;
        for (size_t i = samples.size() / 4; i < samples.size() * 3 / 4; ++i)
            energy += double(samples[i]) * samples[i];
        const double rms = std::sqrt(energy / double(samples.size() / 2));
        EXPECT_NEAR(rms, 64 / std::sqrt(2.0), 2.0) << c.from << " -> " << c.to;
        // And at its pitch: a 200 Hz tone crosses zero 400 times a second of the new rate.
        int crossings = 0;
        for (size_t i = samples.size() / 4 + 1; i < samples.size() * 3 / 4; ++i)
            crossings += (samples[i - 1] < 0) != (samples[i] < 0);
        EXPECT_NEAR(crossings, 400.0 * double(samples.size() / 2) / c.to, 2.0) << c.from << " -> " << c.to;
    }
}

TEST(RozpackMake, ModeOptionsApplyToTheFilesAfterThem)
{
    ScratchFolder folder;
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        write_wav(folder.path(name), 8000, 1, 16, std::vector<short>(100, 1000));
    const RunResult run = run_rozpack({folder.path("t.roz"), folder.path("a.wav"), "--adpcm", folder.path("b.wav"),
                                       "--pcm8", "--rate", "4000", folder.path("c.wav")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto pack = rozpack::parse_pack(read_bytes(folder.path("t.roz")));
    ASSERT_TRUE(pack) << pack.error();
    ASSERT_EQ(pack->records.size(), 3u);
    EXPECT_EQ(pack->records[0].format, rozpack::SampleFormat::Pcm8);
    EXPECT_EQ(pack->records[0].data.size(), 100u);
    EXPECT_EQ(pack->records[1].format, rozpack::SampleFormat::Adpcm);
    EXPECT_EQ(pack->records[1].data.size(), 50u);
    EXPECT_EQ(pack->records[1].rate, 8000);
    EXPECT_EQ(pack->records[2].format, rozpack::SampleFormat::Pcm8);
    EXPECT_EQ(pack->records[2].rate, 4000);
    EXPECT_EQ(pack->records[2].data.size(), 50u);
}

TEST(RozpackMake, LimitsOfNamesRatesAndAuthorAreAccepted)
{
    ScratchFolder folder;
    write_wav(folder.path("abcdefghijk.wav"), 65535, 1, 8, {0, 0});  // a 15-byte name, the top rate
    const RunResult run = run_rozpack({folder.path("t.roz"), "--author", std::string(31, 'x'), "--rate", "65535",
                                       folder.path("abcdefghijk.wav")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto pack = rozpack::parse_pack(read_bytes(folder.path("t.roz")));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->author, std::string(31, 'x'));
    EXPECT_EQ(pack->records[0].source_name, "abcdefghijk.wav");
    EXPECT_EQ(pack->records[0].rate, 65535);
    // 15 kanji and one letter: 31 bytes in Shift-JIS though 46 in UTF-8.
    std::string kanji;
    for (int i = 0; i < 15; ++i)
        kanji += "音";
    EXPECT_EQ(run_rozpack({folder.path("k.roz"), "--author", kanji + "a", folder.path("abcdefghijk.wav")}).exit_code, 0);
}

TEST(RozpackMake, RefusedInputsLeaveNoPack)
{
    ScratchFolder folder;
    write_wav(folder.path("ok.wav"), 8000, 1, 8, {0, 1, 2});
    write_wav(folder.path("abcdefghijkl.wav"), 8000, 1, 8, {0});  // 16 bytes
    write_bytes(folder.path("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    std::string kanji16;
    for (int i = 0; i < 16; ++i)
        kanji16 += "音";
    const std::string ok = folder.path("ok.wav");
    struct Case {
        std::vector<std::string> args;  // after the output name
        std::string message;
    };
    const std::vector<Case> cases = {
        {{folder.path("abcdefghijkl.wav")}, "at most 15 bytes"},
        {{"--rate", "0", ok}, "does not fit a pack"},
        {{"--rate", "65536", ok}, "does not fit a pack"},
        {{"--rate", "99999999999", ok}, "does not fit a pack"},
        {{"--rate", "8k", ok}, "whole number"},
        {{"--rate"}, "needs a number"},
        {{"--author", std::string(32, 'x'), ok}, "at most 31"},
        {{"--author", kanji16, ok}, "at most 31"},
        {{"--author", "smile \xF0\x9F\x98\x80", ok}, "cannot be written in Shift-JIS"},
        {{"--author", "bad \xC3", ok}, "cannot be written in Shift-JIS"},
        {{ok, folder.path("missing.wav")}, "missing.wav: no such file"},
        {{folder.path("text.wav")}, "text.wav: cannot read it as a sound file"},
        {{"--loud", ok}, "unknown option --loud"},
        {{}, "no sound files"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {folder.path("t.roz")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = run_rozpack(args);
        EXPECT_EQ(run.exit_code, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("t.roz")));
    // The cases above wrote nothing, not even a temporary file.
    EXPECT_EQ(folder.list().size(), 3u);
}

TEST(RozpackMake, AFailedRunKeepsTheOldPack)
{
    ScratchFolder folder;
    write_bytes(folder.path("t.roz"), {'o', 'l', 'd'});
    EXPECT_EQ(run_rozpack({folder.path("t.roz"), folder.path("missing.wav")}).exit_code, 1);
    EXPECT_EQ(read_bytes(folder.path("t.roz")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(folder.list(), std::vector<std::string>{"t.roz"});
}

TEST(RozpackMake, CommandLineErrorsPointToTheHelp)
{
    struct Bad {
        std::vector<std::string> args;
        const char* problem;
    };
    for (const Bad& bad : {Bad{{}, "no OUT.roz given"},
                           Bad{{"--adpcm", "a.wav"}, "the first argument names the pack to write, not the option --adpcm"},
                           Bad{{"out.roz", "--adpcm", "--loud", "a.wav"}, "unknown option --loud"},
                           Bad{{"out.roz", "--rate"}, "--rate needs a number of Hz"},
                           Bad{{"out.roz"}, "no sound files given for out.roz"}}) {
        const RunResult run = run_rozpack(bad.args);
        EXPECT_EQ(run.exit_code, 1) << bad.problem;
        EXPECT_EQ(run.err, std::string("rozpack: ") + bad.problem + " (see rozpack --help)\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(RozpackMake, EveryAcceptedRateGivesAtLeastOnePoint)
{
    struct Case {
        int from;
        size_t frames;
        int to;
        size_t expected;  // round(frames x to / from), at least 1
    };
    for (const Case& c : {Case{44100, 2, 1000, 1}, Case{8000, 800, 4, 1}, Case{8000, 800, 1, 1}, Case{8000, 3000, 4, 2},
                          Case{11025, 1, 65535, 6}}) {
        ScratchFolder folder;
        write_wav(folder.path("two.wav"), c.from, 1, 16, std::vector<short>(c.frames, 8000));
        const RunResult run = run_rozpack({folder.path("t.roz"), "--rate", std::to_string(c.to), folder.path("two.wav")});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        uint16_t rate = 0;
        EXPECT_EQ(single_record_samples(folder.path("t.roz"), &rate).size(), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(rate, c.to);
    }
}

TEST(RozpackMake, FloatValuesThatAreNotNumbersBecomeSilence)
{
    const float nan = std::nanf(""), inf = INFINITY;
    ScratchFolder folder;
    write_float_wav(folder.path("f.wav"), 8000, {0.5f, nan, -0.5f, inf, -inf, -nan, 0.25f});
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path("f.wav")}).exit_code, 0);
    EXPECT_EQ(single_record_samples(folder.path("t.roz")), (std::vector<int8_t>{64, 0, -64, 127, -128, 0, 32}));

    // Resampled, one bad value costs one value: the tone around it keeps its level.
    std::vector<float> tone(4000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2 * M_PI * 300.0 * double(i) / 8000));
    tone[2000] = nan;
    write_float_wav(folder.path("g.wav"), 8000, tone);
    ASSERT_EQ(run_rozpack({folder.path("u.roz"), "--rate", "16000", folder.path("g.wav")}).exit_code, 0);
    const std::vector<int8_t> samples = single_record_samples(folder.path("u.roz"));
    ASSERT_EQ(samples.size(), 8000u);
    for (size_t start : {1000u, 3600u, 4200u, 6000u}) {  // windows of 400 points, 2 ms from the bad value
        double energy = 0;
        for (size_t i = start; i < start + 400; ++i)
            energy += double(samples[i]) * samples[i];
        EXPECT_NEAR(std::sqrt(energy / 400), 64 / std::sqrt(2.0), 3.0) << "window at " << start;
    }
}

TEST(RozpackMake, InputsFasterThanTheBoardAreBroughtTo44100)
{
    struct Case {
        int file_rate;
        std::vector<std::string> options;
        int expected_rate;
        size_t expected_length;  // of 960 frames
        bool noted;
    };
    for (const Case& c : {Case{48000, {}, 44100, 882, true}, Case{96000, {}, 44100, 441, true},
                          Case{44100, {}, 44100, 960, false}, Case{48000, {"--rate", "48000"}, 48000, 960, false},
                          Case{65535, {"--rate", "8000"}, 8000, 117, false}}) {
        ScratchFolder folder;
        write_wav(folder.path("hi.wav"), c.file_rate, 1, 16, std::vector<short>(960, 0));
        std::vector<std::string> args = {folder.path("t.roz")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(folder.path("hi.wav"));
        const RunResult run = run_rozpack(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        uint16_t rate = 0;
        EXPECT_EQ(single_record_samples(folder.path("t.roz"), &rate).size(), c.expected_length) << c.file_rate;
        EXPECT_EQ(rate, c.expected_rate) << c.file_rate;
        if (c.noted)
            EXPECT_EQ(run.err, "rozpack: " + folder.path("hi.wav") + ": " + std::to_string(c.file_rate) +
                                   " Hz is faster than the sound board plays; resampled to 44100 Hz\n");
        else
            EXPECT_EQ(run.err, "") << c.file_rate;
    }
}

TEST(RozpackMake, OutputThatIsAnInputOrNotAPackIsRefused)
{
    ScratchFolder folder;
    write_wav(folder.path("keep.wav"), 8000, 1, 8, {0, 1, 2});
    write_wav(folder.path("one.wav"), 8000, 1, 8, {5 * 256});
    std::filesystem::create_directory(folder.path("sub"));
    std::filesystem::create_hard_link(folder.path("one.wav"), folder.path("link.wav"));
    write_bytes(folder.path("notes.roz"), {'n', 'o', 't', 'e', 's'});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{folder.path("keep.wav"), folder.path("one.wav")}, "is there already and is not a sound pack; give --force"},
        {{folder.path("notes.roz"), folder.path("one.wav")}, "is there already and is not a sound pack"},
        {{folder.path("one.wav"), folder.path("one.wav")}, "is also one of the files the pack is made from"},
        {{folder.path("one.wav"), "--force", folder.path("keep.wav"), folder.path("one.wav")}, "is also one of the files"},
        {{folder.path("sub/../one.wav"), folder.path("keep.wav"), folder.path("one.wav")}, "is also one of the files"},
        {{folder.path("link.wav"), "--force", folder.path("one.wav")}, "is also one of the files"},
        {{folder.path("sub"), folder.path("one.wav")}, "is a directory"},
    };
    const auto before = [&] {
        std::vector<std::vector<uint8_t>> contents;
        for (const char* name : {"keep.wav", "one.wav", "notes.roz"})
            contents.push_back(read_bytes(folder.path(name)));
        return contents;
    }();
    for (const Case& c : cases) {
        const RunResult run = run_rozpack(c.args);
        EXPECT_EQ(run.exit_code, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    std::vector<std::vector<uint8_t>> after;
    for (const char* name : {"keep.wav", "one.wav", "notes.roz"})
        after.push_back(read_bytes(folder.path(name)));
    EXPECT_EQ(after, before) << "nothing is touched";
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"keep.wav", "link.wav", "notes.roz", "one.wav", "sub"}));

    // A sound pack is replaced as before; --force replaces anything that is not an input.
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path("one.wav")}).exit_code, 0);
    ASSERT_EQ(run_rozpack({folder.path("t.roz"), folder.path("keep.wav")}).exit_code, 0);
    EXPECT_EQ(single_record_samples(folder.path("t.roz")).size(), 3u);
    ASSERT_EQ(run_rozpack({folder.path("notes.roz"), "--force", folder.path("one.wav")}).exit_code, 0);
    EXPECT_EQ(single_record_samples(folder.path("notes.roz")), std::vector<int8_t>{5});
}

TEST(RozpackMake, APackBeyondTheKeysSaysSo)
{
    ScratchFolder folder;
    write_wav(folder.path("a.wav"), 8000, 1, 8, {0});
    for (size_t count : {36u, 37u}) {
        std::vector<std::string> args = {folder.path("t.roz")};
        args.insert(args.end(), count, folder.path("a.wav"));
        const RunResult run = run_rozpack(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        if (count == 36)
            EXPECT_EQ(run.err, "");
        else
            EXPECT_EQ(run.err, "rozpack: " + folder.path("t.roz") +
                                   " holds 37 samples; melvar's keys reach samples 0 to 35, the rest only through the space key\n");
    }
}

// melvar restarts its engine for a key at another rate, silencing what sounds: a pack of mixed
// rates says so, and how to give its samples one rate.
TEST(RozpackMake, APackOfMixedRatesSaysSo)
{
    ScratchFolder folder;
    write_wav(folder.path("slow.wav"), 8000, 1, 8, {0});
    write_wav(folder.path("fast.wav"), 22050, 1, 8, {0});
    write_wav(folder.path("mid.wav"), 11025, 1, 8, {0});
    const std::string mixed = "rozpack: " + folder.path("t.roz") +
                              " mixes sample rates (8000 to 22050 Hz): in melvar a key at another rate restarts the "
                              "engine and silences the voices sounding; --rate HZ before the files gives them all one rate\n";
    struct Case {
        std::vector<std::string> inputs;
        std::string note;
    };
    for (const Case& c : {Case{{"mid.wav", "slow.wav", "fast.wav"}, mixed}, Case{{"slow.wav", "slow.wav"}, ""},
                          Case{{"--rate", "11025", "slow.wav", "fast.wav"}, ""}}) {
        std::vector<std::string> args = {folder.path("t.roz")};
        for (const std::string& input : c.inputs)
            args.push_back(input.ends_with(".wav") ? folder.path(input) : input);
        const RunResult run = run_rozpack(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, c.note);
    }
}
