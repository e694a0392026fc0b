// A file's bytes and modification time, to show that a run left it alone.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace pc98::test {

struct FileState {
    std::string bytes;
    timespec modified{};
    bool exists = false;
    bool operator==(const FileState& other) const
    {
        return bytes == other.bytes && exists == other.exists && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

inline FileState state_of(const std::string& path)
{
    struct stat status {};
    FileState state;
    state.exists = stat(path.c_str(), &status) == 0;
    if (state.exists) {
        std::ifstream file(path, std::ios::binary);
        state.bytes.assign(std::istreambuf_iterator<char>(file), {});
        state.modified = status.st_mtim;
    }
    return state;
}

} // namespace pc98::test
