#include "tools/tovpal/output_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host/console_text.h"

namespace tovpal {
namespace {

std::string system_problem(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (!pc98::host::write_all(fd, bytes.data(), bytes.size())) {
        ::close(fd);
        return false;
    }
    return ::close(fd) == 0;
}

// The temporary folder and whatever is left in it, removed when the object goes.
struct StagingFolder {
    std::string path;
    ~StagingFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// The signals that end a run from the terminal or the system held back while the files are
// written and renamed in, so that an interrupted run leaves all of them or none, and no
// temporary folder of part of them behind.
class HeldSignals {
public:
    HeldSignals()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t before_;
};

} // namespace

std::string write_into_folder(const std::string& folder, const std::vector<OutputFile>& files)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return "cannot make the folder " + folder + ": " + error.message();
    // A rename onto a folder fails: found before anything is written, not half way through.
    for (const OutputFile& file : files)
        if (std::filesystem::is_directory(folder + "/" + file.name, error))
            return folder + "/" + file.name + " is a folder";
    HeldSignals held;
    StagingFolder staging{folder + "/.tovpal-XXXXXX"};
    if (!::mkdtemp(staging.path.data())) {
        std::string problem = system_problem("cannot write into " + folder);
        staging.path.clear();
        return problem;
    }
    for (const OutputFile& file : files)
        if (!write_whole_file(staging.path + "/" + file.name, file.bytes))
            return system_problem("cannot write " + folder + "/" + file.name);
    for (const OutputFile& file : files)
        if (std::rename((staging.path + "/" + file.name).c_str(), (folder + "/" + file.name).c_str()) != 0)
            return system_problem("cannot put " + file.name + " into " + folder);
    std::filesystem::remove(staging.path, error);  // empty now; a signal held ends the run after this
    staging.path.clear();
    return "";
}

} // namespace tovpal
