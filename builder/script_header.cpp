#include <string>
#include <string_view>

#include "builder/build_context.h"
#include "builder/dependencies.h"
#include "builder/diagnostics.h"
#include "builder/output_checks.h"
#include "builder/pack_writer.h"
#include "builder/script_commands.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "builder/text_checks.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace builder {
namespace {

constexpr const char* header_line_names[] = {"line 1", "the pack file name (line 2)", "the title (line 3)"};

// An LF with no CR before it: the script was saved with the line ends of Linux.
[[noreturn]] void refuse_lf_line_end(uint32_t at)
{
    stop_build(pc98::sjis("改行がCR LFではありません.\n"), at,
               "this line ends with LF alone: build scripts end lines with CR LF "
               "(convert with: sed -i 's/\\r*$/\\r/' " + kept_script_name() + ")");
}

// The rest of the current header line up to its CR, which the cursor is left on.
std::string_view header_line(int line)
{
    uint32_t begin = context.cursor;
    while (!at_script_end() && peek() != '\r') {
        if (peek() == '\n')
            refuse_lf_line_end(context.cursor);
        ++context.cursor;
    }
    if (at_script_end() || peek(1) != '\n')
        stop_build(pc98::sjis("ヘッダ行が改行で終わっていません.\n"), context.cursor,
                   at_script_end() && context.cursor == begin
                       ? "the script ends before " + std::string(header_line_names[line - 1]) +
                             ": a script begins with the TOV line, the pack file name, the title, "
                             "the description and a \".\" line"
                       : std::string(header_line_names[line - 1]) + " does not end with CR LF");
    return {reinterpret_cast<const char*>(&context.script_buffer[begin]), context.cursor - begin};
}

std::string reason_of(pc98::dos::Error error, const char* name)
{
    switch (error) {
    case pc98::dos::Error::sharing_violation: return "it is being written by " + pc98::dos::lock_holder(name);
    case pc98::dos::Error::path_not_found: return "its folder does not exist";
    case pc98::dos::Error::file_not_found: return "no file can be made by that name (a link to a folder that does not exist?)";
    case pc98::dos::Error::drive_not_ready: return "its drive is not ready";
    case pc98::dos::Error::access_denied: return "access denied";
    case pc98::dos::Error::too_many_open_files: return "too many open files";
    default: return "DOS error " + std::to_string(unsigned(error));
    }
}

void create_pack_file()
{
    uint32_t line_start = context.cursor;
    std::string_view line = header_line(2);
    context.script_buffer[context.cursor] = 0;  // the name ends here
    const char* name = line.data();
    step_over_line_end();
    check_pack_name(name, line_start);
    auto created = pc98::dos::create(name);
    if (!created) {
        pc98::dos::print(pc98::sjis("%s が作成できません\n"), name);
        report_error(line_start, "the pack file \"" + std::string(line) + "\" (line 2) cannot be created: " +
                                     reason_of(created.error, name));
        shut_down(1);
    }
    context.pack_file = created.value;
    context.pack_file_open = true;
    context.pack_name = name;
    note_pack(name);
}

void write_title()
{
    uint32_t line_start = context.cursor;
    std::string_view title = header_line(3);
    warn_if_not_shift_jis(line_start, title, "the title");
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

// A "." line that ends with LF alone, or after a line that does: the one the writer meant.
std::optional<uint32_t> lf_dot_line(uint32_t from)
{
    std::string_view text(reinterpret_cast<const char*>(context.script_buffer.data()), context.script_length);
    for (size_t at = text.find('.', from); at != std::string_view::npos; at = text.find('.', at + 1)) {
        bool line_start = at == from || text[at - 1] == '\n';
        bool alone = at + 1 == text.size() || text[at + 1] == '\n' ||
                     (text[at + 1] == '\r' && at + 2 < text.size() && text[at + 2] == '\n');
        if (!line_start || !alone)
            continue;
        if (at + 1 < text.size() && text[at + 1] == '\n')
            return uint32_t(at + 1);
        if (at > from && (at < 2 || text[at - 2] != '\r'))
            return uint32_t(at - 1);
    }
    return std::nullopt;
}

void copy_description()
{
    uint32_t start = context.cursor;
    uint32_t copied = 0;
    while (!at_description_end()) {
        if (at_script_end()) {
            if (auto lf = lf_dot_line(start))
                refuse_lf_line_end(*lf);
            stop_build(pc98::sjis("説明文を終える.の行がありません.\n"), context.cursor,
                       "the description is not ended: expected a line that holds exactly \".\"");
        }
        if (copied == name_buffer_size - 1)
            stop_build(pc98::sjis("説明文が長すぎます.\n"), context.cursor,
                       "the description has more than 4095 bytes");
        context.name_buffer[copied++] = peek();
        ++context.cursor;
    }
    warn_if_not_shift_jis(start, {reinterpret_cast<const char*>(context.name_buffer.data()), copied},
                          "the description");
    context.name_buffer[copied] = 0;
    context.cursor += 2;  // "." and CR: the cursor stands on the LF of the "." line
    write_description(uint16_t(copied + 1));
}

} // namespace

void read_script_header()
{
    header_line(1);  // the rest of line 1, after its "TOV"
    step_over_line_end();
    create_pack_file();
    write_title();
    copy_description();
}

} // namespace builder
