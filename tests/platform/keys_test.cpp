// Key input without echo: from a key script in virtual time, or from standard input.
#include <unistd.h>

#include "platform/dos.h"
#include "platform/program.h"
#include "platform/real_mode.h"
#include "machine_fixture.h"
#include "temp_dir.h"

namespace pc98 {
namespace {

TEST(KeyInput, AMalformedScriptStopsTheRunWithOneMessage)
{
    test::TempDir dir;
    dir.write("keys.txt", "0.5 a\n0.25 b\n");
    Settings settings = test::quiet_settings();
    settings.key_script = dir / "keys.txt";
    bool entered = false;
    testing::internal::CaptureStderr();
    int code = run_program(settings, [&] { entered = true; });
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(entered);
    EXPECT_EQ(errors, "pc98: " + (dir / "keys.txt") + ": key script line 2: time is before the previous line's\n");

    settings.key_script = dir / "missing.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(settings, [&] { entered = true; }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pc98: PC98_KEYS: " + (dir / "missing.txt") + ": no such file\n");
    EXPECT_FALSE(entered);
}

TEST(KeyInput, ScriptedKeysComeInVirtualTimeThenEsc)
{
    test::TempDir dir;
    dir.write("keys.txt", "0 1\n0.5 space\n2 esc\n");
    Settings settings = test::quiet_settings();
    settings.key_script = dir / "keys.txt";
    MachineSession session(settings);
    Machine& machine = session.machine();
    EXPECT_TRUE(dos::key_waiting());
    EXPECT_EQ(dos::read_key(), '1');
    EXPECT_EQ(machine.now_ns(), 0u);
    EXPECT_FALSE(dos::key_waiting()) << "the next key is due at 0.5 s";
    EXPECT_EQ(machine.now_ns(), 1000000u) << "a test finding no key takes 1 ms";
    EXPECT_EQ(dos::read_key(), ' ');
    EXPECT_EQ(machine.now_ns(), 500000000u);
    EXPECT_EQ(dos::read_key(), 0x1B);
    EXPECT_EQ(machine.now_ns(), 2000000000u);
    EXPECT_EQ(dos::read_key(), 0x1B) << "one second after the script's last line";
    EXPECT_EQ(machine.now_ns(), 3000000000u);
    EXPECT_NE(peek8(0, 0x052A) & 1, 0) << "ESC is down";
    EXPECT_FALSE(dos::key_waiting());
    EXPECT_EQ(machine.now_ns(), 3001000000u);
    EXPECT_EQ(dos::read_key(), 0x1B) << "a read after the script gives a fresh ESC stroke";
    EXPECT_EQ(machine.now_ns(), 3001000000u);
    EXPECT_NE(peek8(0, 0x052A) & 1, 0);
    EXPECT_FALSE(dos::key_waiting());
}

TEST(KeyInput, PipedInputThenEscAtItsEnd)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(write(pipe_ends[1], "xy", 2), 2);
    close(pipe_ends[1]);
    int saved_stdin = dup(0);
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    {
        MachineSession session(test::quiet_settings());
        EXPECT_EQ(dos::read_key(), 'x');
        EXPECT_TRUE(dos::key_waiting());
        EXPECT_EQ(dos::read_key(), 'y');
        EXPECT_TRUE(dos::key_waiting()) << "the end of the input strikes ESC";
        EXPECT_EQ(dos::read_key(), 0x1B);
        EXPECT_NE(peek8(0, 0x052A) & 1, 0);
        EXPECT_FALSE(dos::key_waiting());
        EXPECT_EQ(dos::read_key(), 0x1B);
    }
    dup2(saved_stdin, 0);
    close(saved_stdin);
}

} // namespace
} // namespace pc98
