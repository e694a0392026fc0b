#include "platform/machine/dos/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/machine/dos/path_resolver.h"

namespace pc98::dos {
namespace {

bool is_executable_file(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> directories_to_search(const std::string& name, const char* search_path)
{
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        return {name.substr(0, slash + 1)};
    std::vector<std::string> directories{"./"};
    if (!search_path)
        return directories;
    std::string_view rest = search_path;
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view directory = rest.substr(0, colon);
        if (!directory.empty())
            directories.push_back(std::string(directory) + "/");
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return directories;
}

} // namespace

std::optional<std::string> find_program(std::string_view program, const char* search_path)
{
    std::string name = host_separators(program);
    if (name.empty())
        return std::nullopt;
    std::string base = name.substr(name.rfind('/') + 1);
    for (const std::string& directory : directories_to_search(name, search_path)) {
        for (const char* extension : {"", ".COM", ".EXE"}) {
            ResolvedPath candidate = resolve_path(directory + base + extension);
            if (candidate.exists && is_executable_file(candidate.path))
                return candidate.path;
        }
    }
    return std::nullopt;
}

} // namespace pc98::dos
