// Key input without echo: from a key script in virtual time, or from standard input.
#include <unistd.h>

#include "platform/dos.h"
#include "platform/machine/dos/key_script.h"
#include "machine_fixture.h"
#include "temp_dir.h"

namespace pc98 {
namespace {

TEST(KeyScript, ParsesEventsAndReportsBadLines)
{
    std::vector<std::string> errors;
    auto script = dos::KeyScript::parse(
        "0.5 a\n1 space\n\n1.25 return\r\n2 esc\nx a\n3\n3 spacebar\n3 a b\n1 Z\n", errors);
    struct Expected {
        uint64_t time_ns;
        uint8_t key;
    };
    // A time written earlier than the one before it comes together with that one.
    for (Expected e : {Expected{500000000, 'a'}, Expected{1000000000, ' '}, Expected{1250000000, '\r'},
                       Expected{2000000000, 0x1B}, Expected{2000000000, 'Z'}}) {
        ASSERT_FALSE(script.exhausted());
        dos::KeyEvent event = script.take();
        EXPECT_EQ(event.time_ns, e.time_ns);
        EXPECT_EQ(event.key, e.key);
    }
    EXPECT_TRUE(script.exhausted());
    EXPECT_EQ(errors, (std::vector<std::string>{"line 6: expected SECONDS KEY", "line 7: expected SECONDS KEY",
                                                "line 8: expected SECONDS KEY", "line 9: expected SECONDS KEY"}));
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
    EXPECT_FALSE(dos::key_waiting()) << "the next key is due at 0.5 s";
    EXPECT_EQ(dos::read_key(), ' ');
    EXPECT_EQ(machine.now_ns(), 500000000u);
    EXPECT_EQ(dos::read_key(), 0x1B);
    EXPECT_EQ(machine.now_ns(), 2000000000u);
    EXPECT_FALSE(dos::key_waiting());
    EXPECT_EQ(dos::read_key(), 0x1B) << "an exhausted script gives ESC";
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
        EXPECT_FALSE(dos::key_waiting());
        EXPECT_EQ(dos::read_key(), 0x1B);
    }
    dup2(saved_stdin, 0);
    close(saved_stdin);
}

} // namespace
} // namespace pc98
