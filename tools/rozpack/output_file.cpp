#include "tools/rozpack/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace rozpack {
namespace {

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    const auto absolute = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path), ignored);
    };
    return absolute(a) == absolute(b);
}

// Opened without waiting, so that a FIFO in OUT's place does not hold the run.
bool begins_with(const std::string& path, std::string_view magic)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string head(magic.size(), '\0');
    const ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    return got == ssize_t(magic.size()) && head == magic;
}

} // namespace

Status check_output(const std::string& output, const std::vector<std::string>& read_files, bool force,
                    const OutputKind& kind)
{
    for (const std::string& input : read_files)
        if (same_file(output, input))
            return Failure{output + " is also one of the files " + kind.made + " is made from; nothing is replaced"};
    std::error_code error;
    const auto status = std::filesystem::status(output, error);
    if (std::filesystem::is_directory(status))
        return Failure{output + " is a directory"};
    if (std::filesystem::exists(status) && !force && !begins_with(output, kind.magic))
        return Failure{output + " is there already and is not " + kind.name + "; give --force to replace it"};
    return std::nullopt;
}

} // namespace rozpack
