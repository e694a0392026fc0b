#include "tools/tovpal/options.h"

#include <charconv>

namespace tovpal {
namespace {

std::optional<int> number_in(std::string_view text, int low, int high)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<KeepRange> keep_range(const std::string& text)
{
    size_t dash = text.find('-'), colon = text.find(':');
    if (dash == std::string::npos || colon == std::string::npos || dash > colon || colon + 1 == text.size())
        return std::nullopt;
    auto first = number_in(std::string_view(text).substr(0, dash), 0, 255);
    auto last = number_in(std::string_view(text).substr(dash + 1, colon - dash - 1), 0, 255);
    if (!first || !last || *first > *last)
        return std::nullopt;
    return KeepRange{*first, *last, text.substr(colon + 1)};
}

// What the options say together, once all are read.
std::optional<std::string> conflict(const Options& options)
{
    if (options.pictures.empty())
        return "no PICTURE given";
    if (options.out.empty())
        return "no --out DIR given";
    for (size_t i = 0; i < options.keeps.size(); ++i) {
        const KeepRange& keep = options.keeps[i];
        if (keep.last >= options.colours)
            return "--keep " + std::to_string(keep.first) + "-" + std::to_string(keep.last) +
                   " reaches past the " + std::to_string(options.colours) + " colours of the palette";
        if (options.transparent && *options.transparent >= keep.first && *options.transparent <= keep.last)
            return "--transparent " + std::to_string(*options.transparent) + " is an entry --keep keeps";
        for (size_t j = 0; j < i; ++j)
            if (keep.first <= options.keeps[j].last && options.keeps[j].first <= keep.last)
                return "two --keep ranges share entries";
    }
    if (options.transparent && *options.transparent >= options.colours)
        return "--transparent " + std::to_string(*options.transparent) + " is past the " +
               std::to_string(options.colours) + " colours of the palette";
    return std::nullopt;
}

} // namespace

std::variant<Options, std::string> parse_options(std::span<const std::string> arguments)
{
    Options options;
    bool options_end = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options_end || argument.empty() || argument[0] != '-') {
            options.pictures.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        if (argument == "--no-dither") {
            options.dither = false;
            continue;
        }
        bool takes_value = argument == "--colours" || argument == "--keep" || argument == "--transparent" ||
                           argument == "--levels" || argument == "--out";
        if (!takes_value)
            return "unknown option " + argument;
        if (i + 1 == arguments.size())
            return argument + " needs a value";
        const std::string& value = arguments[++i];
        if (argument == "--colours") {
            auto colours = number_in(value, 2, 256);
            if (!colours)
                return "--colours takes 2 to 256, not " + value;
            options.colours = *colours;
        } else if (argument == "--keep") {
            auto keep = keep_range(value);
            if (!keep)
                return "--keep takes FIRST-LAST:PICTURE (entries 0 to 255, FIRST not above LAST), not " + value;
            options.keeps.push_back(*keep);
        } else if (argument == "--transparent") {
            auto entry = number_in(value, 0, 255);
            if (!entry)
                return "--transparent takes an entry 0 to 255, not " + value;
            options.transparent = *entry;
        } else if (argument == "--levels") {
            if (value != "16")
                return "--levels takes 16 (the 16 levels of each gun of the 16-colour palette), not " + value;
            options.sixteen_levels = true;
        } else {
            options.out = value;
        }
    }
    if (auto problem = conflict(options))
        return *problem;
    return options;
}

} // namespace tovpal
