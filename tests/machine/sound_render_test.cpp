// Offline runs: the beeper rendered into a WAV file at machine time, the same bytes on every
// run, and the port trace with real machine times.
#include <regex>
#include <sstream>

#include "platform/dos.h"
#include "platform/host/audio/mixed_output.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "machine_fixture.h"
#include "temp_dir.h"
#include "wav_file.h"

namespace pc98 {
namespace {

// Counter 1 as a square wave of 2457600 / 2048 = 1200 Hz, the buzzer on from the start until
// the key at 0.5 s.
void beep_until_key()
{
    out8(0x3FDF, 0x76);  // counter 1: low then high byte, mode 3
    out8(0x3FDB, 0x00);
    out8(0x3FDB, 0x08);
    out8(0x37, 0x06);
    dos::read_key();
    out8(0x37, 0x07);
}

struct OfflineRun {
    test::TempDir dir;
    std::string wav, trace;
    int exit_code = -1;
};

void run_offline(OfflineRun& run, const std::function<void()>& program)
{
    run.dir.write("keys.txt", "0.5 a\n");
    Settings settings = test::quiet_settings();
    settings.sound_output = open_mixed_output;
    settings.key_script = run.dir / "keys.txt";
    settings.audio = "wav:" + (run.dir / "out.wav");
    settings.trace_path = run.dir / "trace.txt";
    run.exit_code = run_program(settings, program);
    run.wav = run.dir.read("out.wav");
    run.trace = run.dir.read("trace.txt");
}

TEST(OfflineSound, TheBeepersSquareWaveLastsUntilTheMachineEnds)
{
    OfflineRun run;
    run_offline(run, beep_until_key);
    ASSERT_EQ(run.exit_code, 0);
    test::Wav wav = test::parse_wav(run.wav);
    ASSERT_EQ(wav.rate, 44100u);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.bits, 16);
    const size_t frames = wav.samples.size() / 2;
    EXPECT_NEAR(double(frames), 0.5 * 44100, 44.1 * 5) << "the machine ran 0.5 s";

    // Rising zero crossings of the left channel from 0.1 s to 0.4 s: 1200 Hz x 0.3 s.
    int crossings = 0;
    for (size_t i = 4410 + 1; i < 17640; ++i)
        crossings += wav.samples[2 * (i - 1)] < 0 && wav.samples[2 * i] >= 0;
    EXPECT_NEAR(crossings, 360, 1);
    int peak = 0;
    for (size_t i = 4410; i < 17640; ++i)
        peak = std::max(peak, std::abs(int(wav.samples[2 * i])));
    EXPECT_GT(peak, 4000) << "audible";
}

// A sound file that cannot be created ends the run before the program starts, with one message,
// whether or not the program would have sounded.
TEST(OfflineSound, ASoundFileThatCannotBeCreatedEndsTheRunBeforeItStarts)
{
    Settings settings = test::quiet_settings();
    settings.sound_output = open_mixed_output;
    settings.audio = "wav:/nonexistent-dir/out.wav";
    bool started = false;
    testing::internal::CaptureStderr();
    int code = run_program(settings, [&] {
        started = true;
        out8(0x37, 0x06);  // the buzzer on
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pc98: PC98_AUDIO: /nonexistent-dir/out.wav cannot be created (No such file or directory)\n");
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(started);
}

void timer_and_beeper()
{
    out8(0x77, 0x34);
    out8(0x71, 0x99);
    out8(0x71, 0x09);  // 2457: about 1 kHz
    out8(0x02, uint8_t(in8(0x02) & ~0x01));
    beep_until_key();
}

TEST(OfflineSound, TwoRunsWriteTheSameBytes)
{
    OfflineRun first, second;
    run_offline(first, timer_and_beeper);
    run_offline(second, timer_and_beeper);
    ASSERT_GT(first.wav.size(), 44u);
    EXPECT_TRUE(first.wav == second.wav) << "WAV files differ";
    EXPECT_EQ(first.trace, second.trace);
}

TEST(PortTrace, MachineTimesInHexadecimalThatNeverGoBack)
{
    OfflineRun run;
    run_offline(run, timer_and_beeper);
    std::istringstream lines(run.trace);
    const std::regex format("([0-9a-f]+) (in|out) ([0-9a-f]{4}) ([0-9a-f]{2})");
    std::string line;
    uint64_t previous = 0;
    size_t count = 0;
    std::vector<std::string> first_eois;
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, format)) << line;
        uint64_t ns = std::stoull(m[1], nullptr, 16);
        EXPECT_GE(ns, previous) << line;
        previous = ns;
        ++count;
        if (m[2] == "out" && m[3] == "0000" && first_eois.size() < 3)
            first_eois.push_back(line);
    }
    // 5 accesses of the timer set-up, 4 of the beeper's, 1 at the end; one end-of-interrupt
    // for each IRQ 0 before 0.5 s = 1228800 clocks: the latched one and k <= 1228799 / 2457 = 500.
    EXPECT_EQ(count, 10u + 501u);
    // The firmware's INT 08h answers each IRQ 0: at 0 (the request latched while masked),
    // then at (1 + k x 2457) clocks of 2.4576 MHz: 1000162 ns = f42e2h, 1999918 ns = 1e842eh.
    EXPECT_EQ(first_eois, (std::vector<std::string>{"0 out 0000 20", "f42e2 out 0000 20", "1e842e out 0000 20"}));
    EXPECT_EQ(previous, 500000000u) << "the last access, at the key";
}

// A program that never touches the sound hardware (as the builder and the image loader do)
// takes no sound device: no file appears. One that starts late still gets its silence from 0.
TEST(OfflineSound, TheSinkOpensOnlyWhenTheSoundHardwareIsTouched)
{
    OfflineRun quiet;
    run_offline(quiet, [] { dos::read_key(); });
    EXPECT_TRUE(quiet.wav.empty()) << "no sound file for a program that makes no sound";

    OfflineRun late;
    run_offline(late, [] {
        dos::read_key();  // 0.5 s pass in silence
        out8(0x37, 0x07);  // the buzzer gate, still off
    });
    test::Wav wav = test::parse_wav(late.wav);
    ASSERT_EQ(wav.rate, 44100u);
    EXPECT_NEAR(double(wav.samples.size() / 2), 0.5 * 44100, 44.1 * 5) << "the silence before is rendered";
    for (int16_t s : wav.samples)
        ASSERT_EQ(s, 0);
}

} // namespace
} // namespace pc98
