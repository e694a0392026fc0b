// What the disk layers report when an image cannot be used as asked: the message names the
// fault (and its place, where there is one) in words for the person running the program.
#pragma once
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pc98::disk {

// The DOS error a program gets for the fault, where it has one of its own.
enum class DosFault { none, not_found, path_not_found, access_denied, disk_full, root_full, not_ready };

struct DiskError : std::runtime_error {
    explicit DiskError(const std::string& message, DosFault fault = DosFault::none)
        : std::runtime_error(message), fault(fault) {}
    DosFault fault;
};

// "PATH: WHAT: " and the host's reason for the call that has just failed.
inline std::string host_failure(const std::string& path, const char* what)
{
    return path + ": " + what + ": " + std::strerror(errno);
}

} // namespace pc98::disk
