#include "platform/host/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/host/file_lock.h"

namespace pc98::host {
namespace {

constexpr size_t head_size = 64;

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

std::string system_error(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

// Where the bytes go: through a link to the file it names, so that the link stays.
std::string written_path(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// `count` hexadecimal digits (0: one or more) at `at`, then `end`.
bool hex_field(std::string_view text, size_t& at, size_t count, char end)
{
    const size_t start = at;
    while (at < text.size() && is_hex(text[at]) && (count == 0 || at - start < count))
        ++at;
    if (at == start || (count && at - start != count) || at >= text.size() || text[at] != end)
        return false;
    ++at;
    return true;
}

} // namespace

bool same_file(const std::string& a, const std::string& b)
{
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool holds_wav(std::span<const uint8_t> head)
{
    if (head.size() < 12)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(head.data()), 12);
    return (text.starts_with("RIFF") || text.starts_with("RF64")) && text.substr(8, 4) == "WAVE";
}

bool holds_port_trace(std::span<const uint8_t> head)
{
    const std::string_view line(reinterpret_cast<const char*>(head.data()), head.size());
    size_t at = 0;
    if (!hex_field(line, at, 0, ' '))
        return false;
    const std::string_view rest = line.substr(at);
    if (rest.starts_with("in "))
        at += 3;
    else if (rest.starts_with("out "))
        at += 4;
    else
        return false;
    return hex_field(line, at, 4, ' ') && hex_field(line, at, 2, '\n');
}

OutputFile::OutputFile(const std::string& path, const OutputRules& rules) : name_(path), path_(written_path(path))
{
    try {
        hold(path, rules);
    } catch (...) {
        release();
        throw;
    }
}

void OutputFile::hold(const std::string& path, const OutputRules& rules)
{
    for (const std::string& input : rules.inputs)
        if (same_file(path_, input))
            refuse(path + " is one of the run's inputs (" + input + "); it is not written over");
    for (int attempt = 0; held_fd_ < 0; ++attempt) {
        held_fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (held_fd_ >= 0)
            break;
        if (errno != ENOENT || attempt > 0)
            refuse(system_error(path + " cannot be opened"));
        held_fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        placeholder_ = held_fd_ >= 0;
        if (held_fd_ < 0 && errno != EEXIST)  // another run made it just now: look again
            refuse(system_error(path + " cannot be created"));
    }
    struct stat status;
    if (::fstat(held_fd_, &status) != 0)
        refuse(system_error(path + " cannot be read"));
    held_device_ = status.st_dev;
    held_inode_ = status.st_ino;
    if (S_ISDIR(status.st_mode))
        refuse(path + " is a folder");
    if (!S_ISREG(status.st_mode))
        refuse(path + " is not a file (a device or a FIFO)");
    uint8_t head[head_size];
    const ssize_t got = ::pread(held_fd_, head, sizeof head, 0);
    if (got > 0 && !rules.replace_anything && !rules.holds_own_kind(std::span<const uint8_t>(head, size_t(got))))
        refuse(path + " is not " + rules.kind + ", and is not replaced (" + rules.replace_hint + " replaces it)");
    if (std::optional<std::string> holder = lock_file(held_fd_))
        refuse(path + " is being written by " + *holder);
    temporary_ = path_ + ".XXXXXX";
    const int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
        temporary_.clear();
        refuse(system_error("no file can be made beside " + path));
    }
    removal_ = std::make_unique<RemovalOnSignal>(temporary_);
    // mkstemp makes the file private; give it the mode an ordinary new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
}

OutputFile::~OutputFile() { release(); }

void OutputFile::release()
{
    removal_.reset();
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    struct stat status;
    if (placeholder_ && ::stat(path_.c_str(), &status) == 0 && status.st_dev == held_device_ &&
        status.st_ino == held_inode_ && status.st_size == 0)
        ::unlink(path_.c_str());
    placeholder_ = false;
    if (held_fd_ >= 0)
        ::close(held_fd_);
    held_fd_ = -1;
}

bool OutputFile::commit()
{
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        return false;
    temporary_.clear();
    placeholder_ = false;
    return true;
}

} // namespace pc98::host
