// Starting programs: the search order, the arguments and environment a child gets.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/screen_file.h"
#include "machine_fixture.h"
#include "temp_dir.h"

namespace pc98 {
namespace {

std::string exits_with(int code) { return "#!/bin/sh\nexit " + std::to_string(code) + "\n"; }

class ExecTest : public test::MachineTest {
protected:
    void SetUp() override
    {
        test::MachineTest::SetUp();
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
        setenv("PATH", (first.path() + ":" + second.path() + ":" + saved_path).c_str(), 1);
        cwd.emplace(current.path());
    }
    void TearDown() override { setenv("PATH", saved_path.c_str(), 1); }
    int run(const char* program, std::vector<std::string> arguments = {})
    {
        auto result = dos::exec(program, arguments);
        return result ? result.value : -int(result.error);
    }
    // A run keeps what its searches found: a program added since is seen by the next run.
    int run_anew(const char* program)
    {
        restart(test::quiet_settings());
        return run(program);
    }

    test::TempDir current, first, second;  // the current directory, then PATH in this order
    std::string saved_path;
    std::optional<test::WorkingDirectory> cwd;
};

TEST_F(ExecTest, CurrentDirectoryThenPathInOrder)
{
    second.write("prog", exits_with(3), 0755);
    EXPECT_EQ(run_anew("prog"), 3);
    first.write("prog", exits_with(2), 0755);
    EXPECT_EQ(run_anew("prog"), 2);
    current.write("prog.EXE", exits_with(1), 0755);
    EXPECT_EQ(run_anew("prog"), 1) << "any name in the current directory comes before PATH";
}

TEST_F(ExecTest, ARunKeepsWhatItFound)
{
    second.write("prog", exits_with(3), 0755);
    EXPECT_EQ(run("prog"), 3);
    first.write("prog", exits_with(2), 0755);
    EXPECT_EQ(run("prog"), 3) << "the program found first is started again";
    EXPECT_EQ(run_anew("prog"), 2);
}

// The forms a name is tried in before a folder is read give what matching by case gives: the
// first name in byte order that matches, the upper-case one where it is there.
TEST_F(ExecTest, CaseFormsFindTheFirstMatchInByteOrder)
{
    first.write("Prog", exits_with(3), 0755);
    EXPECT_EQ(run_anew("prog"), 3);
    first.write("pRoG", exits_with(4), 0755);
    EXPECT_EQ(run_anew("prog"), 3) << "Prog comes before pRoG";
    first.write("PROG", exits_with(5), 0755);
    EXPECT_EQ(run_anew("prog"), 5);
    EXPECT_EQ(run_anew("pROG"), 5);
    second.write("tool.com", exits_with(6), 0755);
    EXPECT_EQ(run_anew("TOOL"), 6) << "the extension is matched by case too";
}

TEST_F(ExecTest, NameUnchangedThenComThenExe)
{
    first.write("prog.EXE", exits_with(5), 0755);
    EXPECT_EQ(run_anew("prog"), 5);
    first.write("prog.COM", exits_with(4), 0755);
    EXPECT_EQ(run_anew("prog"), 4);
    first.write("prog", exits_with(2), 0755);
    EXPECT_EQ(run_anew("prog"), 2);
    EXPECT_EQ(run_anew("PROG"), 2) << "names match whatever their case";
}

TEST_F(ExecTest, OnlyExecutableFilesCount)
{
    first.write("prog", exits_with(2), 0755);
    current.write("prog", exits_with(1), 0644);
    std::filesystem::create_directory(current / "prog.COM");
    EXPECT_EQ(run("prog"), 2);
}

TEST_F(ExecTest, MissingProgramIsFileNotFound)
{
    EXPECT_EQ(run("no-such-program-here"), -int(dos::Error::file_not_found));
    current.write("sub/tool", exits_with(6), 0755);
    first.write("tool", exits_with(2), 0755);
    EXPECT_EQ(run("sub\\tool"), 6) << "a directory part is searched there alone";
    EXPECT_EQ(run("nosub\\tool"), -int(dos::Error::file_not_found));
}

TEST_F(ExecTest, ChildGetsArgumentsAndTheSharedScreen)
{
    first.write("show", "#!/bin/sh\nprintf '%s|' \"$@\" \"$PC98_SCREEN\" > \"$OUT\"\nexit 7\n", 0755);
    setenv("OUT", (current / "out.txt").c_str(), 1);
    EXPECT_EQ(run("show", {"-p0", "name with blank"}), 7);
    unsetenv("OUT");
    EXPECT_EQ(current.read("out.txt"), "-p0|name with blank|" + machine().screen().path() + "|");
}

TEST_F(ExecTest, ChildEndedBySignal)
{
    first.write("dies", "#!/bin/sh\nkill -TERM $$\n", 0755);
    EXPECT_EQ(run("dies"), 128 + 15);
}

// The child finds the parent's screen through the environment, even a temporary one.
TEST(ExecScreen, ChildDrawsIntoTheParentsScreen)
{
    const char* path = std::getenv("PATH");
    std::string saved_path = path ? path : "";
    setenv("PATH", (std::string(SCREEN_CHILD_DIR) + ":" + saved_path).c_str(), 1);
    unsetenv("PC98_SCREEN");
    MachineSession session(test::quiet_settings());
    ScreenFile& screen = session.machine().screen();
    std::vector<std::string> arguments{"9"};
    auto result = dos::exec("platform_screen_child", arguments);
    setenv("PATH", saved_path.c_str(), 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value, 9);
    EXPECT_EQ(screen.vram()[3 * 32768 + 0x102], 0xAB);
    EXPECT_EQ(screen.palette()[17].red, 0xCD);
}

} // namespace
} // namespace pc98
