// DOS names for host files. "\" separates components ("/" is accepted too); a name that does
// not exist as written is found by a case-insensitive match of each component. Both rules
// respect Shift-JIS: a second byte of a double-byte character (which may be 5Ch or a letter)
// is never a separator nor folded.
#pragma once
#include <string>
#include <string_view>

namespace pc98::dos {

std::string host_separators(std::string_view dos_path);
bool same_name_ignoring_case(std::string_view a, std::string_view b);
// The name with its ASCII letters in upper case, the bytes of double-byte characters kept.
std::string upper_case(std::string_view name);
// Whether a directory entry stands for a DOS name ignoring case: as its bytes are or, when its
// UTF-8 name converts, as the DOS program would see that name.
bool entry_matches(std::string_view entry, std::string_view dos_name);

struct ResolvedPath {
    std::string path;              // the host path to use
    bool exists = false;           // `path` names an existing file or directory
    bool parent_exists = false;    // the directory that would hold it exists
};

// Components are matched as written first, then by their UTF-8 name (a Shift-JIS component
// converted), then case-insensitively, a host name that holds UTF-8 compared in its Shift-JIS
// form (the first match in byte order when several names differ only in case). What is not
// found is named in UTF-8 where it converts, so that a file created under a Japanese DOS name
// has the name a Linux user reads.
ResolvedPath resolve_path(std::string_view dos_path);

} // namespace pc98::dos
