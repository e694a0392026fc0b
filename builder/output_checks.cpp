#include "builder/output_checks.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "builder/build_context.h"
#include "builder/dependencies.h"
#include "builder/diagnostics.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace builder {
namespace {

// "NAME が作成できません": what tov says of a file it cannot make.
std::string cannot_create(const std::string& name) { return name + pc98::sjis(" が作成できません\n"); }

bool is_dependency_file(const std::string& name)
{
    return !context.dependency_file.empty() &&
           pc98::dos::same_file(context.dependency_file.c_str(), name.c_str());
}

// A name as a one-line message shows it: line ends as "\r" and "\n".
std::string one_line(std::string name)
{
    for (size_t at = name.find_first_of("\r\n"); at != std::string::npos; at = name.find_first_of("\r\n", at + 2))
        name.replace(at, 1, name[at] == '\r' ? "\\r" : "\\n");
    return name;
}

// The refusal of a name the dependency file cannot hold, when one is asked for.
std::string make_refusal(const std::string& name, const std::string& what)
{
    if (context.dependency_file.empty())
        return "";
    std::string reason = unwritable_in_make(pc98::dos::host_path(name.c_str()));
    if (reason.empty())
        return "";
    return "the dependency file " + context.dependency_file + " cannot name " + what + " for make: " + reason;
}

// The last component of a name with its ASCII letters in lower case: what a name of a file
// shares with the file's own name, in the case-blind way DOS finds names.
std::string folded_leaf(std::string_view name)
{
    size_t separator = name.find_last_of("\\/");
    std::string leaf(name.substr(separator == std::string_view::npos ? 0 : separator + 1));
    for (char& c : leaf)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return leaf;
}

// Where the commands name the existing file `file`, as far as can be told before they run:
// each stretch of the commands between ":", ";" and line ends, and each part of it after a
// blank (a name list may follow a number), is tried as a name. Comments and the header are
// left out; what this misses is refused at its command, once the pack has been made. Only a
// name that ends like `file` or the file a link of that name leads to is looked up (or one
// with other than ASCII bytes), so that a folder of many files is not read for every word.
std::optional<uint32_t> commands_naming(const char* file)
{
    auto opened = pc98::dos::open(file, pc98::dos::Access::read);
    if (!opened)
        return std::nullopt;
    pc98::dos::close(opened.value);
    const std::set<std::string> leaves{folded_leaf(file), folded_leaf(pc98::dos::linked_name(file))};
    auto may_name = [&](const std::string& name) {
        return leaves.contains(folded_leaf(name)) ||
               std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    const std::string_view text(reinterpret_cast<const char*>(context.script_buffer.data()), context.script_length);
    const size_t title_end = text.find("\r\n", context.cursor);
    const size_t dot_line = title_end == std::string_view::npos ? title_end : text.find("\r\n.\r\n", title_end);
    if (dot_line == std::string_view::npos)
        return std::nullopt;
    constexpr std::string_view ends(":;\r\n\0", 5);
    // A ":" after a part of one letter (the stretch's first or one after a blank) that the name
    // lists read as a drive's ("B:\PIC.PNG") ends no stretch.
    auto drive_colon = [&](size_t colon, size_t from) {
        return colon > from && (colon - 1 == from || text[colon - 2] == ' ' || text[colon - 2] == '\t') &&
               is_drive_colon(uint32_t(colon - 1), uint32_t(colon));
    };
    for (size_t at = dot_line + 5; at < text.size();) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            break;
        size_t end = text.find_first_of(ends, at);
        while (end != std::string_view::npos && text[end] == ':' && drive_colon(end, at))
            end = text.find_first_of(ends, end + 1);
        end = std::min(end, text.size());
        if (text[at] == '\'') {
            at = std::min(text.find('\n', at), text.size());
            continue;
        }
        for (size_t part = at; part < end; part = text.find_first_of(" \t", part) + 1) {
            const std::string name(text.substr(part, end - part));
            if (may_name(name) && pc98::dos::same_file(name.c_str(), file))
                return uint32_t(part);
            if (text.find_first_of(" \t", part) >= end)
                break;
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

void check_script_against_outputs()
{
    const std::string& script = kept_script_name();
    std::string refusal;
    if (is_dependency_file(script))
        refusal = "the dependency file " + context.dependency_file + " is the build script " + script +
                  ", which writing it would replace; name another file after --depfile";
    else if (const char letter = pc98::dos::drive_of_image(context.dependency_file.c_str());
             !context.dependency_file.empty() && letter)
        refusal = "the dependency file " + context.dependency_file + " is the disk image of drive " + letter +
                  ": (PC98_DRIVE_" + letter + "), which writing it would replace; name another file after --depfile";
    else
        refusal = make_refusal(script, "the build script " + one_line(script));
    if (refusal.empty())
        return;
    pc98::dos::print("%s", cannot_create(context.dependency_file).c_str());
    report_run_error(refusal);
    shut_down(1);
}

void check_pack_name(const char* pack_name, uint32_t line_start)
{
    const std::string pack = pack_name;
    std::string refused = pack, refusal;
    if (pc98::dos::same_file(pack_name, kept_script_name().c_str()))
        refusal = "the pack file \"" + console_form(pack) + "\" (line 2) is the build script itself, which "
                  "writing the pack would replace; name another pack file";
    else if (is_dependency_file(pack)) {
        refused = context.dependency_file;
        refusal = "the dependency file " + context.dependency_file + " is the pack file \"" + console_form(pack) +
                  "\" (line 2), which it would replace; name another file after --depfile "
                  "(in a Makefile: tov --depfile $*.d $<)";
    } else if (std::string make = make_refusal(pack, "the pack file \"" + console_form(pack) + "\""); !make.empty()) {
        refused = context.dependency_file;
        refusal = make;
    } else if (const char letter = pc98::dos::drive_of_image(pack_name)) {
        refusal = "the pack file \"" + console_form(pack) + "\" (line 2) is the disk image of drive " + letter +
                  ": (PC98_DRIVE_" + letter + "), which writing the pack would replace; name another pack file";
    } else if (std::optional<uint32_t> named = commands_naming(pack_name)) {
        refusal = "the pack file \"" + console_form(pack) + "\" (line 2) is a picture the commands name (line " +
                  std::to_string(place_of(*named).line) + "), which writing the pack would replace; name "
                  "another pack file";
    }
    if (refusal.empty())
        return;
    pc98::dos::print("%s", cannot_create(refused).c_str());
    report_error(line_start, refusal);
    shut_down(1);
}

void check_picture_against_outputs(const std::string& name, uint32_t entry_start)
{
    const std::string shown = "\"" + console_form(name) + "\"";
    if (context.pack_file_open && pc98::dos::same_file(name.c_str(), context.pack_name.c_str())) {
        std::string message = std::string(pc98::sjis("画像")) + name + pc98::sjis("が読み込めません.\n");
        stop_build(message.c_str(), entry_start,
                   "picture " + shown + " is the pack file this run writes (line 2): a pack cannot be "
                   "drawn into itself");
    }
    std::string refusal;
    if (is_dependency_file(name))
        refusal = "the dependency file " + context.dependency_file + " is the picture " + shown +
                  ", which writing it would replace; name another file after --depfile";
    else
        refusal = make_refusal(name, "the picture \"" + one_line(console_form(name)) + "\"");
    if (!refusal.empty())
        stop_build(cannot_create(context.dependency_file).c_str(), entry_start, refusal);
}

} // namespace builder
