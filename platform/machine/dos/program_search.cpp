#include "platform/machine/dos/program_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host/host_names.h"
#include "platform/machine/dos/path_resolver.h"

namespace pc98::dos {
namespace {

bool exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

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

const std::optional<std::string>& ProgramSearch::resolved_directory(const std::string& directory)
{
    auto known = directories_.find(directory);
    if (known != directories_.end())
        return known->second;
    std::optional<std::string> host_path;
    if (exists(directory)) {
        host_path = directory;
    } else if (ResolvedPath resolved = resolve_path(directory); resolved.exists) {
        host_path = resolved.path.back() == '/' ? resolved.path : resolved.path + "/";
    }
    return directories_.emplace(directory, std::move(host_path)).first->second;
}

const std::vector<std::string>& ProgramSearch::entries(const std::string& directory)
{
    auto known = entries_.find(directory);
    if (known != entries_.end())
        return known->second;
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir))
            names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return entries_.emplace(directory, std::move(names)).first->second;
}

// The host file a DOS name in `directory` stands for, as resolve_path would find it: as
// written, by its UTF-8 form, then ignoring case (the first match in byte order).
std::optional<std::string> ProgramSearch::find_in(const std::string& directory, const std::string& name)
{
    if (exists(directory + name))
        return directory + name;
    std::string as_host = host::host_name_of(name);
    if (as_host != name && exists(directory + as_host))
        return directory + as_host;
    // The upper-case form of an ASCII name comes first in byte order among the names that match
    // it ignoring case, so finding it answers the look-up without reading the folder.
    std::string upper = upper_case(name);
    if (upper != name && host::is_ascii(name) && exists(directory + upper))
        return directory + upper;
    for (const std::string& candidate : entries(directory))
        if (entry_matches(candidate, name))
            return directory + candidate;
    return std::nullopt;
}

std::optional<std::string> ProgramSearch::find(std::string_view program, const char* search_path)
{
    std::string key = std::string(program) + '\0' + (search_path ? search_path : "");
    if (auto known = found_.find(key); known != found_.end())
        return known->second;
    std::optional<std::string> found;
    std::string name = host_separators(program);
    if (!name.empty()) {
        std::string base = name.substr(name.rfind('/') + 1);
        for (const std::string& directory : directories_to_search(name, search_path)) {
            const std::optional<std::string>& host_directory = resolved_directory(directory);
            if (!host_directory)
                continue;
            for (const char* extension : {"", ".COM", ".EXE"}) {
                auto candidate = find_in(*host_directory, base + extension);
                if (candidate && is_executable_file(*candidate)) {
                    found = candidate;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    return found_.emplace(std::move(key), std::move(found)).first->second;
}

} // namespace pc98::dos
