// The files of one run, put into their folder together: written into a temporary folder
// inside it first and only then renamed in, with the signals that end a run held back, so
// that the folder never holds half of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovpal {

struct OutputFile {
    std::string name;  // within the folder
    std::vector<uint8_t> bytes;
};

// Makes `folder` when it is missing. Returns the problem, or an empty text when every file is in.
std::string write_into_folder(const std::string& folder, const std::vector<OutputFile>& files);

} // namespace tovpal
