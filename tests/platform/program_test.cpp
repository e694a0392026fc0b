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

// Each variable alone: a value it takes, the default when unset or empty, and a value it cannot
// take, which names the variable, the value and what it takes and leaves the run unstarted.
TEST(Settings, TakesWhatItCanHonourAndNamesWhatItCannot)
{
    struct Case {
        const char* variable;
        const char* value;
        bool (*holds)(const Settings&);  // null: the value is refused
        const char* takes = nullptr;     // for a refusal, what the message says it takes
    };
    const Settings defaults;
    const Case cases[] = {
        {"PC98_XMS_KB", "2048", [](const Settings& s) { return s.xms_kb == 2048; }},
        {"PC98_XMS_KB", "", [](const Settings& s) { return s.xms_kb == 16384; }},
        {"PC98_XMS_KB", "-1", nullptr, "KB from 0 to 65535"},
        {"PC98_XMS_KB", "65536", nullptr, "KB from 0 to 65535"},
        {"PC98_CONV_KB", "lots", nullptr, "KB from 0 to 638"},
        {"PC98_BOARD86", "288:1", [](const Settings& s) { return s.board86 && s.board86->base == 0x288 && s.board86->interrupt == 1; }},
        {"PC98_BOARD86", "none", [](const Settings& s) { return !s.board86; }},
        {"PC98_BOARD86", "188:9", nullptr, "none, or 188:N or 288:N with N from 0 to 3"},
        {"PC98_TIMER_MHZ", "2.0", [](const Settings& s) { return s.timer_2mhz; }},
        {"PC98_TIMER_MHZ", "abc", nullptr, "2.5 or 2.0"},
        {"PC98_CONSOLE", "utf8", [](const Settings& s) { return s.console == ConsoleEncoding::utf8; }},
        {"PC98_CONSOLE", "latin1", nullptr, "sjis, utf8 or auto"},
        {"PC98_ERROR_CONSOLE", "latin1", nullptr, "sjis, utf8 or auto"},
        {"PC98_AUDIO", "WAV:o.wav", [](const Settings& s) { return s.audio == "wav:o.wav"; }},
        {"PC98_AUDIO", "wav!:o.wav", [](const Settings& s) { return s.audio == "wav!:o.wav"; }},
        {"PC98_AUDIO", "None", [](const Settings& s) { return s.audio == "none"; }},
        {"PC98_AUDIO", "", [](const Settings& s) { return s.audio == "auto"; }},
        {"PC98_AUDIO", "wav:", nullptr, "auto, none, wav:FILE or wav!:FILE"},
        {"PC98_AUDIO", "mp3:o.mp3", nullptr, "auto, none, wav:FILE or wav!:FILE"},
    };
    for (const Case& c : cases) {
        setenv(c.variable, c.value, 1);
        const Settings s = Settings::from_environment();
        unsetenv(c.variable);
        const std::string label = std::string(c.variable) + "=" + c.value;
        if (c.holds) {
            EXPECT_TRUE(s.unusable.empty()) << label;
            EXPECT_TRUE(c.holds(s)) << label;
        } else {
            ASSERT_EQ(s.unusable.size(), 1u) << label;
            EXPECT_EQ(s.unusable[0], label + " cannot be honoured: it takes " + c.takes);
        }
    }
}

// A setting that cannot be honoured starts nothing, and every such setting is named.
TEST(RunProgram, SettingsThatCannotBeHonouredStartNothing)
{
    Settings settings = test::quiet_settings();
    settings.unusable = {"PC98_XMS_KB=-1 cannot be honoured: it takes KB from 0 to 65535",
                         "PC98_TIMER_MHZ=abc cannot be honoured: it takes 2.5 or 2.0"};
    bool ran = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(settings, [&] { ran = true; }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pc98: PC98_XMS_KB=-1 cannot be honoured: it takes KB from 0 to 65535\n"
              "pc98: PC98_TIMER_MHZ=abc cannot be honoured: it takes 2.5 or 2.0\n"
              "pc98: nothing was run\n");
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace pc98
