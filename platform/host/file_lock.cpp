#include "platform/host/file_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace pc98::host {
namespace {

// /proc/locks gives each lock as "ID: FLOCK ADVISORY WRITE PID MAJOR:MINOR:INODE START END",
// the device numbers in hexadecimal; waiting requests are marked "->" and are skipped.
std::optional<long> holder_pid(dev_t device, ino_t inode)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> id >> kind) || kind == "->" || !(fields >> mode >> access >> pid >> file))
            continue;
        unsigned major_number = 0, minor_number = 0;
        unsigned long long inode_number = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode_number) != 3)
            continue;
        if (makedev(major_number, minor_number) == device && inode_number == inode && pid > 0)
            return pid;
    }
    return std::nullopt;
}

// The command line of a process, its arguments joined by blanks.
std::string command_of(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!command.empty() && command.back() == '\0')
        command.pop_back();
    for (char& c : command)
        if (c == '\0')
            c = ' ';
    return command;
}

} // namespace

std::optional<std::string> lock_file(int fd)
{
    int taken;
    do
        taken = flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken == 0 || errno != EWOULDBLOCK)
        return std::nullopt;  // a file system without locks: written as before
    return lock_holder(fd);
}

std::string lock_holder(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return "another process";
    std::optional<long> pid = holder_pid(status.st_dev, status.st_ino);
    if (!pid)
        return "another process";
    std::string command = command_of(*pid);
    return "process " + std::to_string(*pid) + (command.empty() ? "" : " (" + command + ")");
}

} // namespace pc98::host
