#include "builder/script_interpreter.h"

#include "builder/build_context.h"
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

struct Command {
    const char* keyword;
    void (*run)();
};

// Tried in this order: the first keyword whose bytes stand at the cursor runs.
constexpr Command commands[] = {
    {"norm", run_norm},
    {"diff", run_diff},
    {"clear", run_clear},
    {"pal", run_pal},
};

void run_command()
{
    context.record_param = 0;
    for (const Command& command : commands) {
        if (at_keyword(command.keyword)) {
            command.run();
            return;
        }
    }
    if (at_keyword("end"))
        end_build();
    // Also where the commands run out without "end": the zero after the script is no keyword.
    stop_build(pc98::sjis("存在しない命令を使用しています.\n"));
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
