// melvar as a person meets it, the built program run in a terminal of its own (a pseudo
// terminal): the key legend and the status line on standard error while it plays, none of it
// without a terminal or with a key script, ESC ending the run with the status line closed; and
// the notes on standard error about the chosen device and ignored options.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "melvar_harness.h"

namespace inspector_test {
namespace {

using Clock = std::chrono::steady_clock;

// A pack of `count` 8-bit samples named N<i>.PCM, one second each at 8000 Hz.
std::vector<uint8_t> named_pack(size_t count)
{
    std::vector<TestRecord> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(TestRecord{0, "N" + std::to_string(i) + ".PCM", 8000, std::vector<uint8_t>(8000, 0x20)});
    return pack_bytes("T", records);
}

// melvar from the build with its standard input, output and error on one pseudo terminal
// (standard error to `error_file` when one is given).
class TerminalRun {
public:
    TerminalRun(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                const std::vector<std::string>& environment, const std::string& error_file = "")
    {
        struct winsize size {};
        size.ws_row = 30;
        size.ws_col = 100;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            if (!error_file.empty()) {
                const int fd = open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 2);
            }
            std::vector<std::string> strings = {PROGRAMS_DIR "/melvar"};
            strings.insert(strings.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& s : strings)
                argv.push_back(s.data());
            argv.push_back(nullptr);
            setenv("PC98_AUDIO", "none", 1);
            setenv("PC98_CONSOLE", "sjis", 1);
            unsetenv("PC98_KEYS");
            for (const std::string& setting : environment)
                putenv(const_cast<char*>(setting.c_str()));
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~TerminalRun()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }

    // Reads until `text` has appeared (true) or 10 s have passed.
    bool wait_for(const std::string& text)
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (seen_.find(text) == std::string::npos && Clock::now() < end)
            read_some(50);
        return seen_.find(text) != std::string::npos;
    }
    void type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    // The exit code, once the program has ended and its output is read.
    int finish()
    {
        int status = 0;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0 && Clock::now() < end)
            read_some(50);
        while (read_some(50)) {
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& seen() const { return seen_; }

private:
    bool read_some(int timeout_ms)
    {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen_.append(buffer, size_t(got));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string seen_;
};

const std::string legend_of_three = "\r\nkeys:\r\n"
                                    "  0 N0.PCM           1 N1.PCM           2 N2.PCM\r\n"
                                    "  space the next in turn   return stop all   ESC end\r\n";

TEST_F(MelvarTest, ATerminalShowsTheKeysAndWhatSounds)
{
    write_file(scratch / "p.roz", named_pack(3));
    TerminalRun run({"-B", "p"}, scratch, {});
    ASSERT_TRUE(run.wait_for("ESC end")) << run.seen();
    // The listing first, as it always is, then the legend.
    const size_t listing = run.seen().find("  2  8bit              8000    8000  N2.PCM\r\n");
    ASSERT_NE(listing, std::string::npos) << run.seen();
    EXPECT_EQ(run.seen().find(legend_of_three), run.seen().find("\r\nkeys:")) << run.seen();
    EXPECT_GT(run.seen().find(legend_of_three), listing);
    ASSERT_TRUE(run.wait_for("[-] [-] [-] [-]  16540 Hz  beeper"));

    run.type("1");
    ASSERT_TRUE(run.wait_for("\r[1 N1.PCM] [-] [-] [-]  8000 Hz  beeper")) << run.seen();
    run.type("2");
    ASSERT_TRUE(run.wait_for("\r[1 N1.PCM] [2 N2.PCM] [-] [-]  8000 Hz  beeper")) << run.seen();
    run.type("\r");
    ASSERT_TRUE(run.wait_for("\r[-] [-] [-] [-]  8000 Hz  beeper" + std::string(14, ' '))) << run.seen();
    run.type("\x1b");
    EXPECT_EQ(run.finish(), 0);
    // The status line is closed: what follows starts on a line of its own.
    EXPECT_TRUE(run.seen().ends_with("8000 Hz  beeper" + std::string(14, ' ') + "\r\n")) << run.seen();
    // Each rewrite of the status line stays on its line (the listing and the status share the
    // terminal).
    const std::string status = run.seen().substr(run.seen().find(legend_of_three) + legend_of_three.size());
    EXPECT_EQ(status.find('\n'), status.size() - 1) << status;
}

// A pack of two rates: the legend ends by telling that a key at the other rate restarts the
// engine, unless -R plays every sample at one rate.
TEST_F(MelvarTest, TheLegendOfAPackOfMixedRatesTellsOfRestarts)
{
    write_file(scratch / "p.roz", pack_bytes("T", {TestRecord{0, "SLOW.PCM", 8000, std::vector<uint8_t>(800, 0x20)},
                                                   TestRecord{0, "FAST.PCM", 11025, std::vector<uint8_t>(800, 0x20)}}));
    const std::string note = "  space the next in turn   return stop all   ESC end\r\n"
                             "  rates 8000 and 11025 Hz: a key at another rate restarts the engine,\r\n"
                             "  which silences the voices sounding (-Rn plays every sample at one rate)\r\n";
    for (const char* rate_option : {"", "-R8000"}) {
        SCOPED_TRACE(rate_option);
        std::vector<std::string> arguments = {"-B", "p"};
        if (*rate_option)
            arguments.insert(arguments.begin(), rate_option);
        TerminalRun run(arguments, scratch, {});
        ASSERT_TRUE(run.wait_for("Hz  beeper")) << run.seen();
        run.type("\x1b");
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(run.seen().find(note) != std::string::npos, *rate_option == 0) << run.seen();
    }
}

TEST_F(MelvarTest, NoLegendWithoutATerminalOrWithAKeyScript)
{
    write_file(scratch / "p.roz", named_pack(3));
    std::ofstream(scratch / "keys.txt") << "0.1 1\n";
    {
        TerminalRun run({"-B", "p"}, scratch, {}, (scratch / "err.txt").string());
        ASSERT_TRUE(run.wait_for("N2.PCM\r\n")) << run.seen();
        run.type("1");
        run.type("\x1b");
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(run.seen().find("keys:"), std::string::npos) << run.seen();
    }
    std::ifstream error_file(scratch / "err.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(error_file), {}), "");

    const std::string keys = "PC98_KEYS=" + (scratch / "keys.txt").string();
    TerminalRun scripted({"-B", "p"}, scratch, {keys});
    EXPECT_EQ(scripted.finish(), 0);
    EXPECT_NE(scripted.seen().find("N2.PCM\r\n"), std::string::npos) << scripted.seen();
    EXPECT_EQ(scripted.seen().find("keys:"), std::string::npos) << scripted.seen();
    EXPECT_EQ(scripted.seen().find("beeper"), std::string::npos) << scripted.seen();
}

// The notes on standard error, in the terms of the command line; the listing on standard
// output is the same as that of a run without them.
TEST_F(MelvarTest, NotesSpeakOfWhatTheUserChose)
{
    write_file(scratch / "p.roz", named_pack(1));
    write_file(scratch / "many.roz", named_pack(40));
    write_file(scratch / "thirty-seven.roz", named_pack(37));
    std::ofstream(scratch / "keys.txt") << "0.1 0\n";
    struct Run {
        int exit_code;
        std::string out, err;
    };
    auto run = [&](const std::string& board, const std::string& arguments) {
        const std::string command = "cd '" + scratch.string() + "' && PC98_CONSOLE=sjis PC98_AUDIO=none PC98_KEYS=keys.txt "
                                    "PC98_BOARD86=" + board + " '" PROGRAMS_DIR "/melvar' " + arguments +
                                    " > out 2> err < /dev/null";
        const int status = std::system(command.c_str());
        std::ifstream out_file(scratch / "out"), error_file(scratch / "err");
        return Run{WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(out_file), {}),
                   std::string(std::istreambuf_iterator<char>(error_file), {})};
    };
    struct Case {
        std::string board, arguments, notes;
        // Where there are notes: the arguments of a run on board 188:3 with the same listing and none.
        std::optional<std::string> plain;
    };
    const std::vector<Case> cases = {
        {"none", "-H p", "melvar: no 86 board in this machine: -H plays through the beeper\n", "-H p"},
        {"288:3", "-S p", "melvar: the SSG answers at 288h on this board; -S plays nothing\n", "-S p"},
        {"none", "-S p", "melvar: no 86 board in this machine: -S plays nothing\n", "-S p"},
        {"188:3", "-S p", ""},
        {"288:3", "-H p", ""},
        {"none", "-B p", ""},
        {"188:3", "-x -B /Q - p", "melvar: ignored the unknown options -x /Q -\n", "-B p"},
        {"188:3", "-x", "melvar: ignored the unknown option -x\n", ""},
        {"188:3", "-B many", "melvar: samples 36 to 39 have no key; space reaches them in turn\n", "many"},
        {"188:3", "-B thirty-seven", "melvar: sample 36 has no key; space reaches it in turn\n", "thirty-seven"},
        {"188:3", "many", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board + " " + c.arguments);
        const Run noted = run(c.board, c.arguments);
        EXPECT_EQ(noted.exit_code, 0);
        EXPECT_EQ(noted.err, c.notes);
        EXPECT_NE(noted.out, "");
        if (!c.plain)
            continue;
        const Run plain = run("188:3", *c.plain);
        EXPECT_EQ(plain.exit_code, 0) << *c.plain;
        EXPECT_EQ(plain.err, "") << *c.plain;
        EXPECT_EQ(noted.out, plain.out) << *c.plain;
    }
}

} // namespace
} // namespace inspector_test
