// The programs of the build on the command lines every one of them must answer: --help,
// --version, an option it does not know, and no operand at all.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"

namespace {

struct Outcome {
    int exit_code;
    std::string out, err;
};

// The program run from the build, in a scratch directory, with the console left in Shift-JIS.
Outcome run(const std::string& program, const std::string& arguments)
{
    pc98::test::TempDir folder;
    std::string command = "cd '" + folder.path() + "' && PC98_CONSOLE=sjis PC98_AUDIO=none '" PROGRAMS_DIR "/" +
                          program + "' " + arguments + " > out 2> err < /dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.read("out"), folder.read("err")};
}

const std::string project = "(pc98tools " PROJECT_VERSION ")\n";

// The usage texts of tov and melvar as Shift-JIS bytes, encoded by hand from CP932.
const std::string tov_usage = "Usage : tov file[.mak]\n";
const std::string melvar_usage_last_line =
    "\x81\x45\x83X\x83y\x81[\x83X\x82\xc5\x8f\x87\x8e\x9f\x8d\xc4\x90\xb6.\x83\x8a\x83^\x81[\x83\x93\x82\xc5\x8d\xc4\x90\xb6"
    "\x92\x86\x8e\x7e.\x82\x64\x82\x72\x82\x62\x82\xc5\x8f\x49\x97\xb9.\n";

struct Case {
    const char* name;
    const char* program;
    const char* arguments;
    int exit_code;
    std::string out_start;  // what standard output begins with
    std::string out_end;    // ... and ends with
    std::string err;        // the whole error stream
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    // --help: the synopsis first; tov and melvar then show their own usage text.
    {"tov_help", "tov", "--help", 0, "Usage: tov ", tov_usage, ""},
    {"melvar_help", "melvar", "--help", 0, "Usage: melvar ", melvar_usage_last_line, ""},
    {"picvu_help", "picvu", "--help", 0, "Usage: picvu ", "man picvu\n", ""},
    {"tovdump_help", "tovdump", "--help", 0, "Usage: tovdump ", "man tovdump\n", ""},
    {"rozpack_help", "rozpack", "--help", 0, "Usage: rozpack ", "man rozpack\n", ""},
    {"pc98disk_help", "pc98disk", "--help", 0, "Usage: pc98disk info IMAGE\n", "man pc98disk\n", ""},
    {"tovpal_help", "tovpal", "--help", 0, "Usage: tovpal ", "man tovpal\n", ""},
    // --version: the banner's version where there is a banner, and the project's.
    {"tov_version", "tov", "--version", 0, "tov 1.11 " + project, "", ""},
    {"melvar_version", "melvar", "--version", 0, "melvar 2.0 " + project, "", ""},
    {"picvu_version", "picvu", "--version", 0, "picvu " + project, "", ""},
    {"tovdump_version", "tovdump", "--version", 0, "tovdump " + project, "", ""},
    {"rozpack_version", "rozpack", "--version", 0, "rozpack " + project, "", ""},
    {"pc98disk_version", "pc98disk", "--version", 0, "pc98disk " + project, "", ""},
    {"tovpal_version", "tovpal", "--version", 0, "tovpal " + project, "", ""},
    // An unknown option: one line naming it. tov takes it as a script name, melvar ignores it
    // (the listing says nothing of it, the note on standard error names it).
    {"tov_unknown_option", "tov", "--frobnicate", 1, "tov ver 1.11",
     "--frobnicate.mak \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n",
     "tov: error: --frobnicate.mak: no such build script\n"},
    {"melvar_unknown_option", "melvar", "--frobnicate", 0, "melvar ver 2.0", melvar_usage_last_line,
     "melvar: ignored the unknown option --frobnicate\n"},
    {"picvu_unknown_option", "picvu", "--frobnicate a.png", 1, "", "",
     "picvu: unknown option --frobnicate (see picvu --help)\n"},
    {"tovdump_unknown_option", "tovdump", "a.tov --frobnicate", 1, "", "",
     "tovdump: unknown option --frobnicate (see tovdump --help)\n"},
    {"rozpack_unknown_option", "rozpack", "out.roz --frobnicate a.wav", 1, "", "",
     "rozpack: unknown option --frobnicate (see rozpack --help)\n"},
    {"tovpal_unknown_option", "tovpal", "--out d --frobnicate a.png", 1, "", "",
     "tovpal: unknown option --frobnicate (see tovpal --help)\n"},
    // --help and --version count only as the first argument.
    {"tovdump_help_later", "tovdump", "a.tov --help", 1, "", "", "tovdump: unknown option --help (see tovdump --help)\n"},
    {"rozpack_version_later", "rozpack", "out.roz --version a.wav", 1, "", "",
     "rozpack: unknown option --version (see rozpack --help)\n"},
    // No operand: tov and melvar show their usage; the others say what is missing.
    {"tov_no_operand", "tov", "", 0, "tov ver 1.11", "\n\n" + tov_usage, ""},
    {"melvar_no_operand", "melvar", "", 0, "melvar ver 2.0", melvar_usage_last_line, ""},
    {"melvar_options_only", "melvar", "-S", 0, "melvar ver 2.0", melvar_usage_last_line, ""},
    {"picvu_no_operand", "picvu", "-t", 1, "", "", "picvu: no PICTURE given (see picvu --help)\n"},
    {"tovdump_no_operand", "tovdump", "", 1, "", "", "tovdump: no PACK given (see tovdump --help)\n"},
    {"tovdump_png_without_dir", "tovdump", "a.tov --png", 1, "", "", "tovdump: --png needs a DIR (see tovdump --help)\n"},
    {"tovdump_mag_twice", "tovdump", "a.tov --mag x --mag y", 1, "", "",
     "tovdump: --mag is given twice (see tovdump --help)\n"},
    {"rozpack_no_operand", "rozpack", "", 1, "", "", "rozpack: no OUT.roz given (see rozpack --help)\n"},
    {"pc98disk_no_command", "pc98disk", "", 1, "", "", "pc98disk: no command given (see pc98disk --help)\n"},
    {"pc98disk_unknown_command", "pc98disk", "format a.hdi", 1, "", "", "pc98disk: unknown command format (see pc98disk --help)\n"},
    {"pc98disk_operands_missing", "pc98disk", "put a.hdi", 1, "", "",
     "pc98disk: usage: pc98disk put IMAGE[:N] HOSTFILE [PATH] (see pc98disk --help)\n"},
    {"tovpal_no_operand", "tovpal", "--out d", 1, "", "", "tovpal: no PICTURE given (see tovpal --help)\n"},
};

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, IsAnswered)
{
    const Case& c = GetParam();
    Outcome result = run(c.program, c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start) << result.out;
    if (!c.out_end.empty()) {
        ASSERT_GE(result.out.size(), c.out_end.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - c.out_end.size()), c.out_end) << result.out;
    }
    EXPECT_EQ(result.err, c.err);
    if (std::string(c.arguments) == "--version") {
        EXPECT_EQ(result.out, c.out_start) << "one line and nothing else";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The help of every program lists its options under the synopsis, --help and --version among them.
TEST(CommandLineHelp, ListsTheStandardOptions)
{
    for (const char* program : {"tov", "melvar", "picvu", "tovdump", "rozpack", "pc98disk", "tovpal"}) {
        std::string out = run(program, "--help").out;
        size_t options = out.find("\nOptions:\n");
        ASSERT_NE(options, std::string::npos) << program;
        EXPECT_NE(out.find("\n  --help ", options), std::string::npos) << program;
        EXPECT_NE(out.find("\n  --version ", options), std::string::npos) << program;
    }
}

// A name written in UTF-8 on a UTF-8 terminal reaches the program in Shift-JIS, finds the file
// the Linux user named, and is shown readably; under another locale its bytes stay as they are.
TEST(JapaneseNames, ReachTheProgramsInShiftJisAndShowReadably)
{
    struct Case {
        const char* locale;
        const char* console;
        std::string data_line;
    } cases[] = {
        {"C.UTF-8", "auto", "data : 音声パック.roz"},
        {"C.UTF-8", "sjis", "data : \x89\xb9\x90\xba\x83\x70\x83\x62\x83\x4e.roz"},  // CP932, by hand
        {"C", "sjis", "data : 音声パック.roz"},  // the argument's bytes, unconverted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.console);
        pc98::test::TempDir folder;
        std::string command = "cd '" + folder.path() + "' && cp '" EXAMPLES_DIR "/sounds/example.roz' 音声パック.roz && "
                              "LC_ALL=" + c.locale + " PC98_CONSOLE=" + c.console + " PC98_AUDIO=none '" PROGRAMS_DIR
                              "/melvar' 音声パック.roz > out 2> err < /dev/null";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.read("err");
        EXPECT_NE(folder.read("out").find(c.data_line), std::string::npos) << folder.read("out");
    }
}

// A message that leaves its line open (no XMS: "ＸＭＳが使用できません" has no line end) and the
// diagnostic after it: with 2>&1, as make and editors read a run, the diagnostic begins a line;
// with the streams apart, standard output keeps its bytes and standard error begins with it.
TEST(Diagnostics, BeginALineWhereTheStreamsMeet)
{
    const std::string no_xms = "\x82\x77\x82\x6c\x82\x72\x82\xaa\x8e\x67\x97\x70\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";
    const std::string diagnostic = "tov: error: no XMS driver: tov needs 640 KB of extended memory\n";
    pc98::test::TempDir folder;
    std::string tov = "cd '" + folder.path() + "' && PC98_XMS_KB=0 PC98_CONSOLE=sjis PC98_AUDIO=none '" PROGRAMS_DIR "/tov' t";
    ASSERT_EQ(std::system((tov + " > both 2>&1 < /dev/null; " + tov + " > out 2> err < /dev/null").c_str()), 256);
    EXPECT_TRUE(folder.read("both").ends_with(no_xms + "\n" + diagnostic)) << folder.read("both");
    EXPECT_TRUE(folder.read("out").ends_with(no_xms)) << folder.read("out");
    EXPECT_EQ(folder.read("err"), diagnostic);
}

} // namespace
