// tov of the build run as a user runs it, as a process of its own, in a scratch folder: a fake
// picvu on PATH (exit code 0; a name that begins with "wait" first waits for a file "go", one
// that begins with "meet" for four pictures to have started), Shift-JIS on the console.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/platform/file_state.h"
#include "tests/platform/temp_dir.h"

namespace builder_test {

struct ProcessRun {
    int exit_code = -1;
    std::string out, err;
};

class TovProcesses {
public:
    TovProcesses();
    const pc98::test::TempDir& folder() const { return folder_; }
    std::string operator/(const std::string& name) const { return folder_ / name; }

    // Starts `arguments` (argument 0 looked for on PATH) in the folder with `environment`
    // ("NAME=value") added; standard output and error go to OUT.out and OUT.err.
    pid_t start(const std::vector<std::string>& arguments, const std::string& out,
                const std::vector<std::string>& environment = {}) const;
    ProcessRun finish(pid_t process, const std::string& out) const;
    ProcessRun run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) const
    {
        return finish(start(arguments, "run", environment), "run");
    }
    // Waits (at most 20 s) until the file exists.
    bool wait_for(const std::string& name) const;

private:
    pc98::test::TempDir folder_;
    std::string path_;
};

using pc98::test::FileState;
using pc98::test::state_of;

// The banner tov prints first, in Shift-JIS.
std::string tov_banner();
// A run refused: exit code 1, standard output the banner and `out` (UTF-8, shown in
// Shift-JIS), standard error beginning with the line `err_line`.
void expect_refused(const ProcessRun& run, const std::string& out, const std::string& err_line);

} // namespace builder_test
