#include "builder/dependencies.h"

#include <algorithm>
#include <vector>

#include "platform/dos.h"

namespace builder {
namespace {

std::string pack_path;
std::string script_path;
std::vector<std::string> prerequisites;

void add_prerequisite(const std::string& dos_path)
{
    std::string host = pc98::dos::host_path(dos_path.c_str());
    if (std::find(prerequisites.begin(), prerequisites.end(), host) == prerequisites.end())
        prerequisites.push_back(host);
}

} // namespace

void forget_dependencies()
{
    pack_path.clear();
    script_path.clear();
    prerequisites.clear();
}

void note_script(const std::string& dos_path)
{
    add_prerequisite(dos_path);
    script_path = prerequisites.back();
}

void note_pack(const char* dos_path) { pack_path = pc98::dos::host_path(dos_path); }

void note_picture(const std::string& dos_path) { add_prerequisite(dos_path); }

std::string make_escaped(std::string_view path, MakeRole role)
{
    // make reads a word as a wildcard pattern only when it holds "*", "?" or "["; the pattern
    // drops the backslashes, which elsewhere stay part of the name.
    const bool pattern = path.find_first_of("*?[") != std::string_view::npos;
    std::string word;
    for (char c : path) {
        if (c == '$')
            word += "$$";
        else if (c == ' ' || c == '#' || c == ':' || (pattern && std::string_view("*?[]").find(c) != std::string_view::npos) ||
                 (c == '%' && role == MakeRole::target) || (c == '|' && role == MakeRole::prerequisite))
            word += std::string("\\") + c;
        else
            word += c;
    }
    return word;
}

std::string unwritable_in_make(std::string_view path)
{
    if (path.find('\n') != std::string_view::npos)
        return "make takes no newline in a file name";
    if (path.find('\t') != std::string_view::npos)
        return "make takes no tab in a file name (it reads an escaped one as a blank)";
    if (path.find(';') != std::string_view::npos)
        return "make takes no \";\" in a file name (it begins the rule's recipe)";
    if (path.find('=') != std::string_view::npos)
        return "make takes no \"=\" in a file name (it makes the line a variable's value)";
    return "";
}

std::string dependency_rule()
{
    std::string rule = make_escaped(pack_path, MakeRole::target) + ":";
    for (const std::string& path : prerequisites)
        rule += " " + make_escaped(path, MakeRole::prerequisite);
    rule += "\n";
    // A rule of its own for every picture, so that a picture removed since makes make run tov
    // again (which then tells what is missing) instead of stopping for want of a rule.
    for (const std::string& path : prerequisites)
        if (path != script_path)
            rule += "\n" + make_escaped(path, MakeRole::target) + ":\n";
    return rule;
}

std::string write_dependency_file(const std::string& dos_path)
{
    auto file = pc98::dos::create(dos_path.c_str());
    if (file.error == pc98::dos::Error::sharing_violation)
        return "it is being written by " + pc98::dos::lock_holder(dos_path.c_str());
    if (!file)
        return "it cannot be created";
    std::string rule = dependency_rule();
    bool written = true;
    for (size_t at = 0; at < rule.size() && written; at += 0x8000) {
        uint16_t count = uint16_t(std::min<size_t>(0x8000, rule.size() - at));
        auto put = pc98::dos::write(file.value, rule.data() + at, count);
        written = put && put.value == count;
    }
    return pc98::dos::close(file.value) && written ? "" : "a write failed (is the disk full?)";
}

} // namespace builder
