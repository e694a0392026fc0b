#include "platform/machine/keyboard/key_script.h"

#include "platform/machine/keyboard/scan_codes.h"

namespace pc98 {

namespace {

constexpr int max_decimals = 9;
constexpr Ticks max_whole_seconds = 10'000'000;  // far inside 64 bits of ticks
// A run of a script longer than this, rendered to a WAV file at 44100 Hz in 16-bit stereo,
// would outgrow the 4 GB a WAV file holds (6 h 45 min).
constexpr Ticks max_script_seconds = 6 * 3600;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal seconds to ticks, exactly where the tick rate allows and rounded down otherwise.
std::optional<Ticks> parse_seconds(std::string_view text) {
    Ticks whole = 0;
    size_t i = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        whole = whole * 10 + (text[i] - '0');
        if (whole >= max_whole_seconds) return std::nullopt;
    }
    if (i == 0) return std::nullopt;
    Ticks fraction = 0, scale = 1;
    if (i < text.size() && text[i] == '.') {
        size_t first = ++i;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            if (i - first >= max_decimals) return std::nullopt;
            fraction = fraction * 10 + (text[i] - '0');
            scale *= 10;
        }
        if (i == first) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    return whole * ticks_per_second +
           Ticks((static_cast<__int128>(fraction) * ticks_per_second) / scale);
}

std::string line_error(int line, const std::string& what) {
    return "key script line " + std::to_string(line) + ": " + what;
}

} // namespace

std::optional<KeyStroke> key_script_stroke(std::string_view key) {
    if (key == "space") return KeyStroke{' ', scan::space};
    if (key == "return") return KeyStroke{0x0D, scan::return_key};
    if (key == "esc") return KeyStroke{0x1B, scan::esc};
    if (key.size() != 1 || key[0] <= ' ' || uint8_t(key[0]) >= 0x7F) return std::nullopt;
    auto number = scan::key_for_character(uint8_t(key[0]));
    if (!number) return std::nullopt;
    return KeyStroke{uint8_t(key[0]), number};
}

KeyScript parse_key_script(std::string_view text) {
    KeyScript script;
    Ticks previous = 0;
    int number = 0;
    // The byte order mark some editors put before a UTF-8 text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        ++number;
        size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;

        size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) {
            script.error = line_error(number, "expected \"SECONDS KEY\"");
            break;
        }
        std::string_view seconds = line.substr(0, gap), key = trim(line.substr(gap));
        auto time = parse_seconds(seconds);
        if (!time) {
            script.error = line_error(number, "bad time \"" + std::string(seconds) + "\"");
            break;
        }
        if (*time < previous) {
            script.error = line_error(number, "time is before the previous line's");
            break;
        }
        if (*time > max_script_seconds * ticks_per_second) {
            script.error = line_error(number, std::string(seconds) + " s is past the 6 hours (21600 s) a key script may run");
            break;
        }
        auto stroke = key_script_stroke(key);
        if (!stroke) {
            script.error = line_error(number, "unknown key \"" + std::string(key) +
                                                  "\" (a character, space, return or esc)");
            break;
        }
        previous = *time;
        script.events.push_back(KeyScriptEvent{*time, *stroke});
    }
    if (!script.ok()) script.events.clear();
    return script;
}

} // namespace pc98
