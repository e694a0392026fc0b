#include "tools/rozpack/sample_file_name.h"

#include <strings.h>

#include <cstdio>

namespace rozpack {
namespace {

bool is_plain(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::string sample_file_name(size_t index, std::string_view source_name)
{
    char number[24];
    std::snprintf(number, sizeof number, "%03zu", index);
    std::string name = number;
    if (!source_name.empty())
        name += '_';
    for (size_t i = 0; i < source_name.size(); ++i) {
        const char c = source_name[i];
        // A dot stays only between plain characters, so no "..", no leading or trailing dot.
        const bool inner_dot = c == '.' && i > 0 && is_plain(source_name[i - 1]) &&
                               i + 1 < source_name.size() && is_plain(source_name[i + 1]);
        name += is_plain(c) || inner_dot ? c : '_';
    }
    // A name that already ends in ".wav" is not given a second one.
    const bool has_wav = name.size() > 8 && strcasecmp(name.c_str() + name.size() - 4, ".wav") == 0;
    return has_wav ? name : name + ".wav";
}

} // namespace rozpack
