// Finding a program the way the command interpreter does: the current directory first, then
// each PATH directory in order; in each, the name unchanged, then with ".COM", then with
// ".EXE". A name with a directory part is looked for only there. A candidate counts when it is
// an executable regular file; names are matched as DOS file names are (path_resolver.h).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc98::dos {

// One run's searches. A program is started many times in a run (tov starts its loader for
// every picture), so each directory is read at most once, a name is tried by its exact and
// upper-case forms before any directory is read, and what a search finds is kept for the run.
// What is found is what a search without the memory would find.
class ProgramSearch {
public:
    // `search_path` is the host's PATH (directories separated by ":"); null when unset.
    std::optional<std::string> find(std::string_view program, const char* search_path);

private:
    std::optional<std::string> find_in(const std::string& directory, const std::string& name);
    const std::optional<std::string>& resolved_directory(const std::string& directory);
    const std::vector<std::string>& entries(const std::string& directory);

    std::map<std::string, std::optional<std::string>> found_;        // program and PATH -> file
    std::map<std::string, std::optional<std::string>> directories_;  // as named -> host path
    std::map<std::string, std::vector<std::string>> entries_;        // host path -> names, sorted
};

} // namespace pc98::dos
