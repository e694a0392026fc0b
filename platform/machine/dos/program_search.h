// Finding a program the way the command interpreter does: the current directory first, then
// each PATH directory in order; in each, the name unchanged, then with ".COM", then with
// ".EXE". A name with a directory part is looked for only there. A candidate counts when it is
// an executable regular file; names are matched as DOS file names are (path_resolver.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pc98::dos {

// `search_path` is the host's PATH (directories separated by ":"); null when unset.
std::optional<std::string> find_program(std::string_view program, const char* search_path);

} // namespace pc98::dos
