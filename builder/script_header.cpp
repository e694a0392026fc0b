#include <string_view>

#include "builder/build_context.h"
#include "builder/pack_writer.h"
#include "builder/script_commands.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace builder {
namespace {

// The rest of the current header line up to its CR, which the cursor is left on.
std::string_view header_line()
{
    uint32_t begin = context.cursor;
    if (!scan_to('\r'))
        stop_build(pc98::sjis("ヘッダ行が改行で終わっていません.\n"));
    return {reinterpret_cast<const char*>(&context.script_buffer[begin]), context.cursor - begin};
}

void create_pack_file()
{
    std::string_view line = header_line();
    context.script_buffer[context.cursor] = 0;  // the name ends here
    const char* name = line.data();
    step_over_line_end();
    auto created = pc98::dos::create(name);
    if (!created) {
        pc98::dos::print(pc98::sjis("%s が作成できません\n"), name);
        shut_down(1);
    }
    context.pack_file = created.value;
    context.pack_file_open = true;
}

void write_title()
{
    std::string_view title = header_line();
    step_over_line_end();
    write_pack_header(title);
}

// Only a line that holds exactly "." ends the description.
bool at_description_end()
{
    const auto& script = context.script_buffer;
    uint32_t at = context.cursor;
    return at >= 2 && script[at - 2] == '\r' && script[at - 1] == '\n' && peek() == '.' &&
           peek(1) == '\r' && peek(2) == '\n';
}

void copy_description()
{
    uint32_t copied = 0;
    while (!at_description_end()) {
        if (at_script_end())
            stop_build(pc98::sjis("説明文を終える.の行がありません.\n"));
        if (copied == name_buffer_size - 1)
            stop_build(pc98::sjis("説明文が長すぎます.\n"));
        context.name_buffer[copied++] = peek();
        ++context.cursor;
    }
    context.name_buffer[copied] = 0;
    context.cursor += 2;  // "." and CR: the cursor stands on the LF of the "." line
    write_description(uint16_t(copied + 1));
}

} // namespace

void read_script_header()
{
    if (!scan_to('\r'))  // the rest of line 1, after its "TOV"
        stop_build(pc98::sjis("ヘッダ行が改行で終わっていません.\n"));
    step_over_line_end();
    create_pack_file();
    write_title();
    copy_description();
}

} // namespace builder
