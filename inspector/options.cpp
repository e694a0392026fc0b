#include "inspector/options.h"

#include <algorithm>

namespace inspector {
namespace {

// An absolute host path ("/home/me/voice.roz") also begins with "/", but no option holds a
// second "/": such an argument names the pack.
bool is_host_path(const std::string& argument)
{
    return argument[0] == '/' && argument.find('/', 1) != std::string::npos;
}

bool is_option(const std::string& argument)
{
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/') && !is_host_path(argument);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The run of digits from `digits` on, clamped; a run of any length saturates at the top.
uint16_t parse_rate(const char* digits)
{
    uint32_t value = 0;
    for (; is_digit(*digits); ++digits)
        value = std::min<uint32_t>(value * 10 + uint32_t(*digits - '0'), highest_playback_rate + 1);
    return uint16_t(std::clamp<uint32_t>(value, lowest_playback_rate, highest_playback_rate));
}

// An -R that is not a plain rate in range, in words, with what plays instead; empty for one
// taken as written.
std::string rate_note(const std::string& argument, uint16_t rate)
{
    if (argument.size() < 3 || !is_digit(argument[2]))
        return argument + ": no rate (digits right after -R): ignored; each sample plays at its own rate";
    size_t end = 2;
    uint32_t value = 0;
    for (; end < argument.size() && is_digit(argument[end]); ++end)
        value = std::min<uint32_t>(value * 10 + uint32_t(argument[end] - '0'), highest_playback_rate + 1);
    std::string digits = argument.substr(2, end - 2);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    std::vector<std::string> changes;
    if (end < argument.size())
        changes.push_back("\"" + argument.substr(end) + "\" after the rate is ignored");
    if (value < lowest_playback_rate)
        changes.push_back(digits + " Hz is below the lowest rate, " + std::to_string(lowest_playback_rate) + " Hz");
    if (value > highest_playback_rate)
        changes.push_back(digits + " Hz is above the highest rate, " + std::to_string(highest_playback_rate) + " Hz");
    if (changes.empty())
        return "";
    std::string note = argument + ": " + changes[0];
    for (size_t i = 1; i < changes.size(); ++i)
        note += ", and " + changes[i];
    return note + ": plays at " + std::to_string(rate) + " Hz";
}

void apply_option(const std::string& argument, Options& options)
{
    if (argument.size() < 2) {
        options.ignored.push_back(argument);
        return;
    }
    switch (upper(argument[1])) {
    case 'B': options.output_device = OutputDevice::Beeper; break;
    case 'H': options.output_device = OutputDevice::Board86; break;
    case 'S': options.output_device = OutputDevice::Ssg; break;
    case 'R':
        if (argument.size() > 2 && is_digit(argument[2])) {
            options.playback_rate = parse_rate(argument.c_str() + 2);
            options.follow_sample_rate = false;
        }
        if (std::string note = rate_note(argument, options.playback_rate); !note.empty())
            options.rate_notes.push_back(note);
        break;
    default: options.ignored.push_back(argument); break;  // ignored; the listing says nothing of it
    }
}

} // namespace

Options scan_options(std::span<const std::string> arguments)
{
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (!is_option(arguments[i])) {
            options.pack_argument = i;
            break;
        }
        apply_option(arguments[i], options);
    }
    return options;
}

} // namespace inspector
