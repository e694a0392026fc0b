// Whole programs run in-process: exit codes, captured output, and a fresh machine each run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/program.h"
#include "platform/ports.h"
#include "platform/sjis.h"
#include "machine_fixture.h"

namespace pc98 {
namespace {

[[noreturn]] void end_deep_inside(int depth)
{
    if (depth == 0)
        dos::terminate(3);
    end_deep_inside(depth - 1);
}

TEST(RunProgram, ExitCodeComesFromTerminateOrIsZero)
{
    Settings settings = test::quiet_settings();
    struct Case {
        const char* what;
        std::function<void()> entry;
        int exit_code;
    };
    const Case cases[] = {
        {"returns", [] {}, 0},
        {"terminates with 1", [] { dos::terminate(1); }, 1},
        {"terminates deep inside", [] { end_deep_inside(5); }, 3},
        {"terminates with 255", [] { dos::terminate(255); }, 255},
        {"a host failure", [] { throw std::runtime_error("disk gone"); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_program(settings, c.entry), c.exit_code) << c.what;
    EXPECT_EQ(Machine::current(), nullptr);
}

TEST(RunProgram, CapturesTheExactBytesPrinted)
{
    std::string output;
    Settings settings = test::quiet_settings();
    settings.console_capture = &output;
    int code = run_program(settings, [] {
        dos::print("%s が見つかりません\n", "DEMO.mak");  // raw UTF-8 on purpose, then Shift-JIS
        dos::print(sjis("%s が異常です\n"), "X.mak");
        const char text[] = "\x1B[0m";
        dos::write(1, text, 4);
        dos::terminate(0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "DEMO.mak が見つかりません\nX.mak \x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7\n\x1B[0m");
}

TEST(RunProgram, EachRunGetsAFreshMachine)
{
    Settings settings = test::quiet_settings();
    settings.conventional_kb = 64;
    std::string screen_path;
    uint16_t first_handle = 0;
    auto program = [&] {
        // Memory not freed and a file not closed by the previous run are back.
        ASSERT_TRUE(dos::allocate_memory(4096));
        auto file = dos::open("/proc/self/exe", dos::Access::read);
        ASSERT_TRUE(file);
        if (first_handle) {
            EXPECT_EQ(file.value, first_handle);
        }
        first_handle = file.value;
        // A machine without PC98_SCREEN draws into a temporary screen of its own.
        screen_path = Machine::current()->screen().path();
        EXPECT_EQ(access(screen_path.c_str(), F_OK), 0);
        out8(0xA8, 1);
        EXPECT_EQ(in8(0xA8), 1);
    };
    EXPECT_EQ(run_program(settings, program), 0);
    EXPECT_NE(access(screen_path.c_str(), F_OK), 0) << "the temporary screen is removed";
    EXPECT_EQ(run_program(settings, program), 0);
}

TEST(RunProgram, OneMachineAtATime)
{
    Settings settings = test::quiet_settings();
    int inner = -1;
    int outer = run_program(settings, [&] { inner = run_program(settings, [] {}); });
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(inner, 1);  // refused, reported on the error stream
}

TEST(Settings, ReadsTheEnvironmentAndKeepsDefaultsOnNonsense)
{
    setenv("PC98_XMS_KB", "2048", 1);
    setenv("PC98_CONV_KB", "lots", 1);
    setenv("PC98_BOARD86", "288:1", 1);
    setenv("PC98_TIMER_MHZ", "2.0", 1);
    setenv("PC98_CONSOLE", "utf8", 1);
    setenv("PC98_AUDIO", "wav:", 1);
    testing::internal::CaptureStderr();
    Settings s = Settings::from_environment();
    std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.xms_kb, 2048u);
    EXPECT_EQ(s.conventional_kb, 512u);
    ASSERT_TRUE(s.board86);
    EXPECT_EQ(s.board86->base, 0x288);
    EXPECT_EQ(s.board86->interrupt, 1);
    EXPECT_TRUE(s.timer_2mhz);
    EXPECT_EQ(s.console, ConsoleEncoding::utf8);
    EXPECT_EQ(s.audio, "auto");
    EXPECT_NE(complaints.find("PC98_CONV_KB=lots"), std::string::npos);
    EXPECT_NE(complaints.find("PC98_AUDIO=wav:"), std::string::npos);
    setenv("PC98_BOARD86", "none", 1);
    setenv("PC98_XMS_KB", "65536", 1);
    testing::internal::CaptureStderr();
    s = Settings::from_environment();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.board86);
    EXPECT_EQ(s.xms_kb, 16384u);
    for (const char* name : {"PC98_XMS_KB", "PC98_CONV_KB", "PC98_BOARD86", "PC98_TIMER_MHZ", "PC98_CONSOLE",
                             "PC98_AUDIO"})
        unsetenv(name);
}

} // namespace
} // namespace pc98
