// A folder of the rozpack fuzzers' own for the files a run writes, made on first use and
// removed when the run exits (a crash leaves it, with the files that showed the fault).
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline std::string make_scratch_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "rozpack_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("rozpack fuzzer: cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

inline const std::string& scratch_folder()
{
    static const std::string folder = make_scratch_folder();
    // Registered once the folder's name is made, so the removal runs before that name is gone.
    [[maybe_unused]] static const bool removed_at_exit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_folder(), ignored);
    }) == 0;
    return folder;
}
