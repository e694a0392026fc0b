// File names for extracted samples: a name taken from a pack must never leave the target folder.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rozpack {

// "NNN_<name>.wav" with the record index; in the name only letters, digits, "-" and "_" are kept,
// and "." between two of those; every other byte (path separators, control and non-ASCII bytes)
// becomes "_". An empty name gives "NNN.wav"; a name ending in ".wav" gets no second one.
std::string sample_file_name(size_t index, std::string_view source_name);

} // namespace rozpack
