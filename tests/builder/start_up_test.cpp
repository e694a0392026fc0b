// Start-up and shutdown of tov: machine checks, the script name, loading and checking the
// script, and the exit code of every way a run ends.
#include "tests/builder/tov_fixture.h"

namespace builder_test {
namespace {

using namespace std::string_literals;

const std::string minimal_script = script_lines({"TOV", "out.pak", "T", ".", "end"});

TEST_F(TovTest, BannerOpensEveryRun)
{
    TovRun run = TovTest::run({"tov"});
    EXPECT_EQ(run.full_out.rfind("tov ver 1.11  ", 0), 0u);
    EXPECT_EQ(run.full_out.substr(run.full_out.find("\n\n")), "\n\nUsage : tov file[.mak]\n");
    EXPECT_EQ(run.exit_code, 0);
}

TEST_F(TovTest, WithoutXmsOnlyTheXmsMessageIsShown)
{
    pc98::Settings no_xms = settings();
    no_xms.xms_kb = 0;
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"tov"},
                                                      std::vector<std::string>{"tov", "t"}}) {
        TovRun run = TovTest::run(arguments, no_xms);
        // "ＸＭＳが使用できません" without a line end.
        EXPECT_EQ(run.out, "\x82\x77\x82\x6C\x82\x72\x82\xAA\x8E\x67\x97\x70\x82\xC5\x82\xAB"
                           "\x82\xDC\x82\xB9\x82\xF1"s);
        EXPECT_EQ(run.exit_code, 1);
    }
}

TEST_F(TovTest, RefusedExtendedMemoryBlockEndsTheRun)
{
    pc98::Settings small_xms = settings();
    small_xms.xms_kb = 512;  // less than the 640 KB picture store
    write_file(work_ / "t.mak", minimal_script);
    TovRun run = TovTest::run({"tov", "t"}, small_xms);
    EXPECT_EQ(run.out, sj("ＥＭＢが確保できません"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(std::filesystem::exists(work_ / "out.pak"));
}

TEST_F(TovTest, ScriptNameGetsMakOnlyWithoutAnyDot)
{
    std::filesystem::create_directories(work_ / "sub.d");
    struct Case {
        std::string argument, file;
    };
    for (const Case& c : {Case{"DEMO", "DEMO.mak"}, Case{"DEMO.TXT", "DEMO.TXT"},
                          Case{"sub.d/x", "sub.d/x"}, Case{"..\\UP", "../UP"}}) {
        std::filesystem::remove(work_ / "out.pak");
        write_file(work_ / c.file, minimal_script);
        TovRun run = TovTest::run({"tov", c.argument, "ignored"});
        EXPECT_EQ(run.out, "") << c.argument;
        EXPECT_EQ(run.exit_code, 0) << c.argument;
        EXPECT_EQ(pack(), pack_start("T")) << c.argument;
    }
}

TEST_F(TovTest, MissingScriptIsNamedWithItsCompletedName)
{
    TovRun run = TovTest::run({"tov", "DEMO"});
    // "DEMO.mak が見つかりません\n"
    EXPECT_EQ(run.out, "DEMO.mak \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n"s);
    EXPECT_EQ(run.exit_code, 1);
}

TEST_F(TovTest, HostPathsLongerThanDosOnesWork)
{
    std::string directory(120, 'd');
    std::string pack_name = directory + "/" + std::string(90, 'p') + ".pak";
    std::filesystem::create_directories(work_ / directory);
    std::string argument = directory + "/" + std::string(100, 's');  // no ".": gets ".mak"
    write_file(work_ / (argument + ".mak"), script_lines({"TOV", pack_name, "T", ".", "end"}));
    TovRun run = TovTest::run({"tov", argument});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(read_file(work_ / pack_name), pack_start("T"));

    TovRun missing = TovTest::run({"tov", argument + "x"});
    EXPECT_EQ(missing.out, argument + "x.mak" + sj(" が見つかりません\n"));
}

TEST_F(TovTest, ScriptLengthAndMagic)
{
    std::string padded = minimal_script + std::string(8192 - minimal_script.size(), ' ');
    struct Case {
        std::string text, message;
        int exit_code;
    };
    for (const Case& c : {
             Case{padded, "", 0},
             Case{padded + " ", "t.mak" + sj(" が長すぎます\n"), 1},
             Case{"", "t.mak" + sj(" が異常です\n"), 1},
             Case{"TO", "t.mak" + sj(" が異常です\n"), 1},
             Case{"tov" + minimal_script.substr(3), "t.mak" + sj(" が異常です\n"), 1},
             Case{"TOV" + minimal_script.substr(3), "", 0},
             Case{"TOVs free text" + minimal_script.substr(3), "", 0},
         }) {
        TovRun run = run_script(c.text);
        EXPECT_EQ(run.out, c.message) << c.text.size();
        EXPECT_EQ(run.exit_code, c.exit_code) << c.text.size();
    }
}

TEST_F(TovTest, RunsInOneProcessDoNotShareState)
{
    // A first run leaves a rectangle, names and a long script behind; the second starts fresh.
    install_fake_loader();
    ASSERT_EQ(run_commands("norm0,0,639,479:a.pic;end").exit_code, 0);
    TovRun second = run_commands("norm:*;end");
    EXPECT_EQ(second.out.substr(0, second.out.find('\n') + 1), sj("(0,0)-(319,199)をセーブ中\n"));
    EXPECT_EQ(loader_runs(), (std::vector<std::string>{"[-p0][a.pic]", "[-p0][]"}));
}

} // namespace
} // namespace builder_test
