// Whole files written so that no half-written file is ever left under the final name.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/rozpack/result.h"

namespace rozpack {

// Writes a temporary file beside `path` and renames it over `path` once all is written.
Status write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

Result<std::vector<uint8_t>> read_whole_file(const std::string& path);

} // namespace rozpack
