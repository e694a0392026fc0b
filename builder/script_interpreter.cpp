#include "builder/script_interpreter.h"

#include <string>

#include "builder/build_context.h"
#include "builder/palette_checks.h"
#include "builder/script_commands.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "platform/sjis.h"

namespace builder {
namespace {

// White space and comments ("'" up to the next LF) between commands.
void skip_to_command()
{
    for (;;) {
        skip_white_space();
        if (peek() != '\'')
            return;
        scan_to('\n');
    }
}

// The keywords as the messages list them: "norm, diff, clear, pal or end".
std::string command_list()
{
    std::string list;
    for (const Command& command : commands) {
        if (!list.empty())
            list += &command == std::end(commands) - 1 ? " or " : ", ";
        list += command.keyword;
    }
    return list;
}

// What the byte at the cursor was meant to be: a command, or the "end" the script lacks.
std::string unknown_command_text()
{
    if (at_script_end())
        return "the script ends without \"end\" (expected a command: " + command_list() + ")";
    uint32_t length = 0;
    while (length < 12 && peek(length) > ' ' && peek(length) < 0x7F &&
           !(peek(length) >= '0' && peek(length) <= '9') && peek(length) != ':' && peek(length) != ',')
        ++length;
    std::string word(reinterpret_cast<const char*>(&context.script_buffer[context.cursor]), length);
    std::string lower = word;
    for (char& c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const Command& command : commands) {
        if (lower.starts_with(command.keyword) && word != lower)
            return "unknown command \"" + word + "\": commands are written in lower case (\"" +
                   command.keyword + "\")";
    }
    if (word.empty())
        return "expected a command: " + command_list();
    return "unknown command \"" + word + "\" (expected " + command_list() + ")";
}

void run_command()
{
    context.record_param = 0;
    context.command_start = context.cursor;
    begin_command_checks();
    for (const Command& command : commands) {
        if (at_keyword(command.keyword)) {
            command.run();
            return;
        }
    }
    // Also where the commands run out without "end": the zero after the script is no keyword.
    stop_build(pc98::sjis("存在しない命令を使用しています.\n"), context.cursor, unknown_command_text());
}

} // namespace

void run_script()
{
    read_script_header();
    for (;;) {
        skip_to_command();
        run_command();
    }
}

} // namespace builder
