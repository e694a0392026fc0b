#include "builder/diagnostics.h"

#include <algorithm>

#include "builder/text_checks.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace builder {
namespace {

std::string script_name;
std::string script_text;
bool script_kept = false;

void write_error_text(std::string_view text) { pc98::dos::write_stderr(text.data(), text.size()); }

// The line that holds byte `at`, without its line end.
std::string_view line_at(uint32_t at, uint32_t& line_start)
{
    std::string_view text = script_text;
    size_t previous_lf = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    line_start = previous_lf == std::string_view::npos ? 0 : uint32_t(previous_lf + 1);
    size_t end = text.find('\n', line_start);
    if (end == std::string_view::npos)
        end = text.size();
    if (end > line_start && text[end - 1] == '\r')
        --end;
    return text.substr(line_start, end - line_start);
}

// Past the end of the script the place is the end of its last line, not a line of its own.
uint32_t clamped(uint32_t at)
{
    uint32_t size = uint32_t(script_text.size());
    if (at < size)
        return at;
    at = size;
    while (at > 0 && (script_text[at - 1] == '\n' || script_text[at - 1] == '\r'))
        --at;
    return at;
}

void report(uint32_t at, std::string_view kind, std::string_view text)
{
    if (!script_kept) {
        write_error_text("tov: " + std::string(kind) + ": " + std::string(text) + "\n");
        return;
    }
    at = clamped(at);
    ScriptPlace place = place_of(at);
    uint32_t line_start = 0;
    std::string_view line = line_at(at, line_start);
    std::string shown = console_form(line);
    std::string before = console_form(line.substr(0, std::min<size_t>(at - line_start, line.size())));
    std::string message = script_name + ":" + std::to_string(place.line) + ":" +
                          std::to_string(place.column) + ": " + std::string(kind) + ": " +
                          std::string(text) + "\n" + shown + "\n";
    // One blank per byte keeps the caret under its byte: a double-byte character is also two
    // columns wide on the terminal. Tabs stay tabs.
    for (char c : before)
        message += c == '\t' ? '\t' : ' ';
    message += "^\n";
    write_error_text(message);
}

} // namespace

void keep_script_text(std::string_view name, std::string_view text)
{
    script_name = name;
    script_text = text;
    script_kept = true;
}

void forget_script_text()
{
    script_name.clear();
    script_text.clear();
    script_kept = false;
}

const std::string& kept_script_name() { return script_name; }

ScriptPlace place_of(uint32_t at)
{
    ScriptPlace place;
    uint32_t end = std::min<uint32_t>(at, uint32_t(script_text.size()));
    uint32_t line_start = 0;
    for (uint32_t i = 0; i < end; ++i) {
        if (script_text[i] == '\n') {
            ++place.line;
            line_start = i + 1;
        }
    }
    place.column = at - line_start + 1;
    return place;
}

std::string console_form(std::string_view script_text)
{
    std::optional<std::string> converted;
    if (looks_like_utf8(script_text))
        converted = pc98::sjis_of(script_text);
    return converted ? *converted : std::string(script_text);
}

void report_error(uint32_t at, std::string_view text) { report(at, "error", text); }

void report_warning(uint32_t at, std::string_view text) { report(at, "warning", text); }

void report_note(uint32_t at, std::string_view text) { report(at, "note", text); }

void report_run_error(std::string_view text)
{
    write_error_text("tov: error: " + std::string(text) + "\n");
}

} // namespace builder
