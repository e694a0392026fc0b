#include "platform/machine/dos/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "platform/host/host_names.h"
#include "platform/sjis.h"

namespace pc98::dos {
namespace {

bool exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

char fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::vector<std::string> split_components(const std::string& path)
{
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string join(const std::string& base, const std::string& name)
{
    if (base.empty())
        return name;
    return base.back() == '/' ? base + name : base + "/" + name;
}

std::optional<std::string> find_ignoring_case(const std::string& directory, const std::string& name)
{
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (entry_matches(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

} // namespace

std::string host_separators(std::string_view dos_path)
{
    std::string path(dos_path);
    for (size_t i = 0; i < path.size(); ++i) {
        if (is_sjis_lead_byte(uint8_t(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            path[i] = '/';
    }
    return path;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (is_sjis_lead_byte(uint8_t(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::string upper_case(std::string_view name)
{
    std::string upper(name);
    for (size_t i = 0; i < upper.size(); ++i) {
        if (is_sjis_lead_byte(uint8_t(upper[i])) && i + 1 < upper.size())
            ++i;
        else
            upper[i] = fold(upper[i]);
    }
    return upper;
}

bool entry_matches(std::string_view entry, std::string_view dos_name)
{
    return same_name_ignoring_case(entry, dos_name) ||
           (!host::is_ascii(entry) && same_name_ignoring_case(host::dos_name_of(entry), dos_name));
}

ResolvedPath resolve_path(std::string_view dos_path)
{
    std::string written = host_separators(dos_path);
    if (written.empty())
        return {};
    if (exists(written))
        return {written, true, true};
    // An ASCII name reads the same in UTF-8: its failed look-up is not made twice.
    std::string as_host = host::host_name_of(written);
    if (as_host != written && exists(as_host))
        return {as_host, true, true};

    std::vector<std::string> components = split_components(written);
    std::string base = written[0] == '/' ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& name = components[i];
        std::string as_written = join(base, name);
        if (name == "." || name == ".." || exists(as_written)) {
            base = as_written;
            continue;
        }
        std::string in_utf8 = join(base, host::host_name_of(name));
        if (in_utf8 != as_written && exists(in_utf8)) {
            base = in_utf8;
            continue;
        }
        if (auto match = find_ignoring_case(base, name)) {
            base = join(base, *match);
            continue;
        }
        // Not found: the rest is named as the host spells names, for a file to be created.
        for (size_t j = i; j < components.size(); ++j)
            base = join(base, host::host_name_of(components[j]));
        return {base, false, i + 1 == components.size()};
    }
    return {base, true, true};
}

} // namespace pc98::dos
