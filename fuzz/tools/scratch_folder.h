// A folder of the rozpack fuzzers' own for the files a run writes, made on first use.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& scratch_folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "rozpack_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("rozpack fuzzer: cannot make a scratch folder");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}
