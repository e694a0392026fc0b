#include "tests/builder/tov_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "tests/builder/tov_fixture.h"

extern char** environ;

namespace builder_test {

TovProcesses::TovProcesses()
{
    folder_.write("bin/picvu",
                  "#!/bin/sh\n"
                  "for a; do last=$a; done\n"
                  ": > \"started.$last\"\n"
                  "i=0\n"
                  "case $last in\n"
                  "wait*) while [ ! -e go ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done; [ -e go ];;\n"
                  "meet*) while [ $(ls started.meet* | wc -l) -lt 4 ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                  "       [ $(ls started.meet* | wc -l) -ge 4 ];;\n"
                  "esac\n",
                  0755);
    const char* path = std::getenv("PATH");
    path_ = "PATH=" + (folder_ / "bin") + ":" PROGRAMS_DIR ":" + (path ? path : "/usr/bin:/bin");
}

pid_t TovProcesses::start(const std::vector<std::string>& arguments, const std::string& out,
                          const std::vector<std::string>& environment) const
{
    std::vector<std::string> variables{path_, "PC98_CONSOLE=sjis"};
    for (char** entry = environ; *entry; ++entry)
        if (!std::string(*entry).starts_with("PATH=") && !std::string(*entry).starts_with("PC98_"))
            variables.push_back(*entry);
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp, argv;
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder_ / (out + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / (out + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The programs of the build by their place, the others (make) on this process's PATH.
    const std::string own = std::string(PROGRAMS_DIR) + "/" + arguments[0];
    pid_t process = -1;
    int started = access(own.c_str(), X_OK) == 0
                      ? posix_spawn(&process, own.c_str(), &actions, nullptr, argv.data(), envp.data())
                      : posix_spawnp(&process, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    if (started != 0)
        process = -1;
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

ProcessRun TovProcesses::finish(pid_t process, const std::string& out) const
{
    ProcessRun run;
    int status = 0;
    if (process > 0 && waitpid(process, &status, 0) == process && WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    run.out = folder_.read(out + ".out");
    run.err = folder_.read(out + ".err");
    return run;
}

bool TovProcesses::wait_for(const std::string& name) const
{
    for (int i = 0; i < 2000; ++i) {
        if (access((folder_ / name).c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string tov_banner() { return "tov ver 1.11  " + sj("グラフィックパック作成ツール") + "\n\n"; }

void expect_refused(const ProcessRun& run, const std::string& out, const std::string& err_line)
{
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, tov_banner() + sj(out));
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), err_line + "\n") << run.err;
}

} // namespace builder_test
