#include "builder/output_checks.h"

#include "builder/build_context.h"
#include "builder/dependencies.h"
#include "builder/diagnostics.h"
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

} // namespace

void check_script_against_outputs()
{
    const std::string& script = kept_script_name();
    std::string refusal;
    if (is_dependency_file(script))
        refusal = "the dependency file " + context.dependency_file + " is the build script " + script +
                  ", which writing it would replace; name another file after --depfile";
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
