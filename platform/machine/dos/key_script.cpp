#include "platform/machine/dos/key_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace pc98::dos {
namespace {

std::optional<uint8_t> parse_key(std::string_view name)
{
    if (name == "space")
        return uint8_t(' ');
    if (name == "return")
        return uint8_t('\r');
    if (name == "esc")
        return uint8_t(0x1B);
    if (name.size() == 1 && uint8_t(name[0]) > ' ')
        return uint8_t(name[0]);
    return std::nullopt;
}

std::optional<uint64_t> parse_seconds(const std::string& text)
{
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return std::nullopt;
    return uint64_t(std::llround(seconds * 1e9));
}

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            result.emplace_back(line.substr(start, i - start));
    }
    return result;
}

} // namespace

KeyScript KeyScript::parse(std::string_view text, std::vector<std::string>& errors)
{
    KeyScript script;
    uint64_t latest = 0;
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        std::vector<std::string> fields = words(line);
        if (fields.empty())
            continue;
        auto time = fields.size() == 2 ? parse_seconds(fields[0]) : std::nullopt;
        auto key = fields.size() == 2 ? parse_key(fields[1]) : std::nullopt;
        if (!time || !key) {
            errors.push_back("line " + std::to_string(number) + ": expected SECONDS KEY");
            continue;
        }
        latest = std::max(latest, *time);
        script.events_.push_back({latest, *key});
    }
    return script;
}

KeyEvent KeyScript::take()
{
    KeyEvent event = events_.front();
    events_.pop_front();
    return event;
}

} // namespace pc98::dos
