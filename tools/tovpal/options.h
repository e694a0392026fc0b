// tovpal's command line: "tovpal [OPTIONS] --out DIR PICTURE...".
#pragma once
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tovpal {

// --keep FIRST-LAST:PICTURE: entries FIRST to LAST of an indexed picture's palette, kept at
// their numbers.
struct KeepRange {
    int first = 0, last = 0;
    std::string picture;
};

struct Options {
    int colours = 256;
    std::vector<KeepRange> keeps;
    std::optional<int> transparent;
    bool sixteen_levels = false;
    bool dither = true;
    std::string out;
    std::vector<std::string> pictures;
};

// The options, or the problem with the command line (for cli::usage_error).
std::variant<Options, std::string> parse_options(std::span<const std::string> arguments);

} // namespace tovpal
