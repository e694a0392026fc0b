// The file a run writes: never one of the files it reads, and an existing file replaced only
// when it is of the kind the run makes, or with --force.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/rozpack/result.h"

namespace rozpack {

struct OutputKind {
    const char* name;        // "a sound pack", for the messages
    const char* made;        // "the pack"
    std::string_view magic;  // how such a file begins
};
constexpr OutputKind sound_pack_output{"a sound pack", "the pack", "ROZ"};

// Refuses an `output` that is one of `read_files` (by any path or link), a directory, or an
// existing file that does not begin with the kind's magic, unless `force`.
Status check_output(const std::string& output, const std::vector<std::string>& read_files, bool force,
                    const OutputKind& kind);

} // namespace rozpack
