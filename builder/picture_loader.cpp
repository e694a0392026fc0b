#include "builder/picture_loader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "builder/build_context.h"
#include "builder/dependencies.h"
#include "builder/palette_checks.h"
#include "builder/diagnostics.h"
#include "builder/output_checks.h"
#include "builder/script_commands.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "platform/dos.h"
#include "platform/palette_writes.h"
#include "platform/sjis.h"

namespace builder {
namespace {

constexpr int max_name_bytes = picture_name_size - 1;
constexpr const char* loader_name = "picvu";

std::string unended_list_text(ListRole role)
{
    switch (role) {
    case ListRole::first_of_diff:
        return "the first name list of \"diff\" is not ended by \";\"";
    case ListRole::second_of_diff:
        return "expected the second name list of \"diff\", ended by \";\" (diff takes two lists: "
               "the pictures before and the pictures after, each ended by \";\")";
    case ListRole::only:
        break;
    }
    return "the name list is not ended by \";\" (entries are separated by \":\", the list ends with \";\")";
}

// The entry at the cursor, up to its ":" or ";", which the cursor is left on.
uint32_t entry_length(uint32_t list_start, ListRole role)
{
    uint32_t begin = context.cursor;
    while (!at_script_end() && (peek() != ':' || is_drive_colon(begin, context.cursor)) && peek() != ';')
        ++context.cursor;
    if (at_script_end())
        stop_build(pc98::sjis("画像名の並びが;で終わっていません.\n"), list_start, unended_list_text(role));
    return context.cursor - begin;
}

// An entry that runs on past the end of its line: the ";" that ends the list was left out,
// and the entry took in the lines after it up to their first ":" or ";".
struct RunOnEntry {
    uint32_t line_end;  // where the ";" belongs
    std::string text;   // what to say
};

std::optional<RunOnEntry> run_on_entry(uint32_t begin, std::string_view entry)
{
    size_t line_end = entry.find_first_of("\r\n");
    if (line_end == std::string_view::npos)
        return std::nullopt;
    std::string name = console_form(entry.substr(0, line_end));
    return RunOnEntry{begin + uint32_t(line_end),
                      "the \";\" that ends the name list is missing: the name \"" + name +
                          "\" runs on past the end of its line into the next; write \"" + name + ";\""};
}

// Stores a non-empty entry and its terminator, and remembers its name at `position`.
uint16_t store_entry(uint16_t index, uint32_t begin, uint32_t length, int position)
{
    if (position >= picture_positions)
        stop_build(pc98::sjis("画像の指定が多すぎます.\n"), begin,
                   "a name list has at most 16 positions (0 to 15), empty ones included");
    if (length > max_name_bytes) {
        std::string_view entry(reinterpret_cast<const char*>(&context.script_buffer[begin]), length);
        if (auto run_on = run_on_entry(begin, entry))
            stop_build(pc98::sjis("画像名が長すぎます.\n"), run_on->line_end, run_on->text);
        stop_build(pc98::sjis("画像名が長すぎます.\n"), begin,
                   "a picture name has at most 15 bytes; this one has " + std::to_string(length));
    }
    const uint8_t* entry = &context.script_buffer[begin];
    std::memcpy(&context.name_buffer[index], entry, length + 1);  // the entry and its terminator
    index = uint16_t(index + length + 1);
    if (!(length == 1 && entry[0] == '*')) {
        auto& name = context.picture_names[position];
        name.fill(0);
        std::memcpy(name.data(), entry, length);
    }
    return index;
}

// The last line the loader wrote on its error stream, without its line end.
std::string last_line(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    size_t line_end = text.rfind('\n');
    return line_end == std::string::npos ? text : text.substr(line_end + 1);
}

// The loader as a command (working folder, then PATH), then beside the running tov.
pc98::dos::Result<int> run_loader(std::span<const std::string> arguments, std::string& errors)
{
    auto result = pc98::dos::exec(loader_name, arguments, &errors);
    if (result || result.error != pc98::dos::Error::file_not_found)
        return result;
    std::string own = pc98::dos::program_path();
    size_t folder_end = own.find_last_of("\\/");
    if (folder_end == std::string::npos)
        return result;
    return pc98::dos::exec((own.substr(0, folder_end + 1) + loader_name).c_str(), arguments, &errors);
}

// A second list of "diff" that begins with a command's keyword is most likely the next
// command, taken in because the second list was left out.
bool looks_like_a_command(ListRole role, uint32_t list_start)
{
    if (role != ListRole::second_of_diff)
        return false;
    return std::ranges::any_of(commands, [&](const Command& command) {
        return keyword_at(list_start, command.keyword);
    });
}

// What a failed run most likely means, when the script shows it: a hint for the error line.
std::string loading_hint(const std::string& name, bool list_looks_like_a_command)
{
    if (list_looks_like_a_command)
        return " (is the second name list of \"diff\" missing? diff takes two lists, each ended by \";\")";
    if (name.back() == ' ' || name.back() == '\t')
        return " (the name ends with a blank, which is part of it: write the \":\" or \";\" right after the name)";
    return "";
}

void start_loader(int position, bool first_run, uint32_t entry_start, bool list_looks_like_a_command)
{
    std::string option = "-p" + std::to_string(position);
    std::string name(context.picture_names[position].data());
    std::array<std::string, 3> arguments{"-t", option, name};
    std::span<const std::string> given(arguments);
    if (first_run)
        given = given.subspan(1);
    check_picture_against_outputs(name, entry_start);
    std::string errors;
    pc98::clear_palette_writes();
    auto result = run_loader(given, errors);
    if (!result && result.error == pc98::dos::Error::file_not_found)
        stop_build(pc98::sjis("画像ローダpicvuが見つかりません.\n"), entry_start,
                   "the image loader picvu was not found in the working folder, on PATH or beside tov; "
                   "put the folder that holds picvu on PATH");
    if (!result)
        stop_build(pc98::sjis("画像ローダpicvuを実行できません.\n"), entry_start,
                   "the image loader picvu could not be started");
    if (result.value != 0) {
        std::string reason = last_line(errors);
        std::string message = std::string(pc98::sjis("画像")) + name + pc98::sjis("が読み込めません.\n");
        // Where the script shows why, that is the whole story, not the loader's word on the name.
        if (name.empty())
            stop_build(message.c_str(), entry_start,
                       "\"*\" repeats the name last given at position " + std::to_string(position) +
                           ", and no list has named a picture there yet: write the picture's name here "
                           "(\"*\" then repeats it in the lists after)");
        bool named_here = context.script_buffer[entry_start] != '*' || name == "*";
        if (auto run_on = named_here ? run_on_entry(entry_start, name) : std::nullopt)
            stop_build(message.c_str(), run_on->line_end, run_on->text);
        stop_build(message.c_str(), entry_start,
                   "picture \"" + console_form(name) + "\" could not be loaded (names are looked for in " +
                       pc98::dos::current_directory() + "): " +
                       (reason.empty() ? "picvu ended with exit code " + std::to_string(result.value) : reason) +
                       loading_hint(name, list_looks_like_a_command));
    }
    // Notes of a run that drew its picture (a clipped picture, say) are passed on.
    if (!errors.empty())
        pc98::dos::write_stderr(errors.data(), errors.size());
    note_picture(name);
    picture_loaded(name, pc98::written_palette_entries());
}

} // namespace

uint16_t load_pictures(uint16_t index, ListRole role)
{
    // Where the entry of each position begins; none where the list names no picture (no run).
    std::array<std::optional<uint32_t>, picture_positions> entry_starts;
    bool list_continues = true;
    uint32_t list_start = context.cursor;
    for (int position = 0; list_continues; ++position) {
        skip_white_space();
        if (position == 0)
            list_start = context.cursor;
        uint32_t begin = context.cursor;
        uint32_t length = entry_length(list_start, role);
        list_continues = peek() == ':';
        if (length > 0) {
            index = store_entry(index, begin, length, position);
            context.script_buffer[context.cursor] = 0;
            entry_starts[position] = begin;
        }
        ++context.cursor;
    }
    // All entries are read before the first run.
    bool list_looks_like_a_command = looks_like_a_command(role, list_start);
    bool first_run = true;
    for (int position = 0; position < picture_positions; ++position) {
        if (!entry_starts[position])
            continue;
        start_loader(position, first_run, *entry_starts[position], list_looks_like_a_command);
        first_run = false;
    }
    context.name_buffer[index] = 0;
    return uint16_t(index + 1);
}

} // namespace builder
