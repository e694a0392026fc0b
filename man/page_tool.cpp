// Makes a program's --help text and its bash completion from its manual page, so that the
// options are written once. The page is scdoc text; the parts read here are the NAME, SYNOPSIS,
// DESCRIPTION and OPTIONS sections, each option an unindented term line ("*--png* _DIR_")
// followed by tab-indented lines that describe it.
//
//   page_tool help PAGE OUT.h VARIABLE          a C++ header defining `VARIABLE`, the help text
//   page_tool completion PAGE OUT [PATTERN]     a bash completion; operands are the files that
//                                               match PATTERN (a glob; all files when absent)
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// An entry of the OPTIONS section: an option or command, or a paragraph of prose between them
// (a line that begins with neither a tab nor "*").
struct Option {
    bool prose = false;
    std::string term;         // as the reader sees it: "--png DIR"
    std::string name;         // "--png"
    std::string argument;     // "DIR", empty when the option takes none as a separate word
    std::string description;  // one paragraph
};

struct Page {
    std::string program;
    std::map<std::string, Lines> sections;
};

Page read_page(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    Page page;
    std::string line, section;
    std::getline(in, line);
    page.program = line.substr(0, line.find('('));
    while (std::getline(in, line)) {
        if (line.starts_with("# "))
            section = line.substr(2);
        else if (!section.empty())
            page.sections[section].push_back(line);
    }
    return page;
}

// The text as the reader sees it: no bold or underline marks, escapes resolved.
std::string plain(const std::string& marked)
{
    std::string text;
    for (size_t i = 0; i < marked.size(); ++i) {
        char c = marked[i];
        if (c == '\\' && i + 1 < marked.size())
            text += marked[++i];
        else if (c != '*' && c != '_')
            text += c;
    }
    return text;
}

// Paragraphs of a section: runs of lines between blank lines, each joined into one line.
Lines paragraphs(const Lines& lines)
{
    Lines result;
    std::string current;
    for (const std::string& line : lines) {
        std::string text = line.starts_with('\t') ? line.substr(1) : line;
        if (text.empty()) {
            if (!current.empty())
                result.push_back(current);
            current.clear();
        } else {
            current += (current.empty() ? "" : " ") + text;
        }
    }
    if (!current.empty())
        result.push_back(current);
    return result;
}

std::vector<Option> options_of(const Page& page)
{
    std::vector<Option> options;
    auto section = page.sections.find("OPTIONS");
    if (section == page.sections.end())
        return options;
    bool continues = false;  // the line carries on the entry above it
    for (const std::string& line : section->second) {
        if (line.empty()) {
            continues = false;
            continue;
        }
        bool indented = line.starts_with('\t');
        if (continues && (indented || options.back().prose)) {
            std::string& description = options.back().description;
            description += (description.empty() ? "" : " ") + plain(indented ? line.substr(1) : line);
            continue;
        }
        continues = true;
        Option option;
        // A term is bold: an option ("*--png* _DIR_") or a command word ("*ls* _IMAGE_").
        if (!line.starts_with('*') || line.size() < 2 || line[1] == ' ') {
            option.prose = true;
            option.description = plain(line);
            options.push_back(option);
            continue;
        }
        option.term = plain(line);
        size_t bold_end = line.find('*', 1);
        option.name = plain(line.substr(0, bold_end + 1));
        if (std::string rest = line.substr(bold_end + 1); rest.starts_with(' '))
            option.argument = plain(rest.substr(1));
        options.push_back(option);
    }
    return options;
}

// Words of `text` in lines of at most `width` characters, each line after the first led by
// `indent`; the first line starts `first_used` characters in.
std::string wrapped(const std::string& text, size_t width, const std::string& indent, size_t first_used)
{
    std::istringstream words(text);
    std::string out, word;
    size_t used = first_used;
    bool line_empty = true;
    while (words >> word) {
        if (!line_empty && used + 1 + word.size() > width) {
            out += "\n" + indent;
            used = indent.size();
            line_empty = true;
        }
        if (!line_empty) {
            out += " ";
            ++used;
        }
        out += word;
        used += word.size();
        line_empty = false;
    }
    return out + "\n";
}

constexpr size_t help_width = 79;

std::string help_text(const Page& page)
{
    std::string text;
    Lines synopsis = paragraphs(page.sections.at("SYNOPSIS"));
    // A long form goes on under its own first word: "       tovdump PACK [...]\n               [...]".
    for (size_t i = 0; i < synopsis.size(); ++i) {
        std::string form = plain(synopsis[i]);
        std::string lead = i == 0 ? "Usage: " : "       ";
        text += lead + wrapped(form, help_width, std::string(lead.size() + form.find(' ') + 1, ' '), lead.size());
    }
    Lines description = paragraphs(page.sections.at("DESCRIPTION"));
    if (!description.empty())
        text += "\n" + wrapped(plain(description[0]), help_width, "", 0);
    std::vector<Option> options = options_of(page);
    if (!options.empty()) {
        text += "\nOptions:\n";
        const std::string indent(20, ' ');
        for (const Option& option : options) {
            if (option.prose) {
                text += "  " + wrapped(option.description, help_width, "  ", 2);
                continue;
            }
            std::string term = "  " + option.term;
            if (term.size() + 2 > indent.size())
                text += term + "\n" + indent;
            else
                text += term + std::string(indent.size() - term.size(), ' ');
            text += wrapped(option.description, help_width, indent, indent.size());
        }
    }
    return text + "\nThe manual: man " + page.program + "\n";
}

std::string cpp_header(const std::string& variable, const std::string& text)
{
    std::string out = "// Made from the program's manual page by man/page_tool.\n#pragma once\n\n";
    out += "inline constexpr char " + variable + "[] =\n";
    std::string line = "    \"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            line += '\\';
        if (c == '\n') {
            out += line + "\\n\"\n";
            line = "    \"";
        } else {
            line += c;
        }
    }
    if (line.size() > 5)
        out += line + "\"\n";
    out.back() = ';';
    return out + "\n";
}

// What follows an option: 0 nothing, 1 a value the shell cannot guess, 2 a file, 3 a folder.
// An option described twice ("--palette N", "--palette PICTURE") takes the higher.
int argument_kind(const std::string& argument)
{
    if (argument.empty())
        return 0;
    if (argument == "DIR")
        return 3;
    for (const char* word : {"FILE", "PACK", "PICTURE", "."})
        if (argument.find(word) != std::string::npos)
            return 2;
    return 1;
}

std::string completion_script(const Page& page, const std::string& pattern)
{
    std::string function = "_pc98_" + page.program;
    std::vector<std::string> order;
    std::map<std::string, int> kinds;
    for (const Option& option : options_of(page)) {
        if (option.prose || option.name == "--help" || option.name == "--version")
            continue;
        if (!kinds.count(option.name))
            order.push_back(option.name);
        kinds[option.name] = std::max(kinds[option.name], argument_kind(option.argument));
    }
    std::string names;
    std::map<std::string, std::string> by_kind;
    for (const std::string& name : order) {
        names += (names.empty() ? "" : " ") + name;
        if (const char* kind = std::array{"", "value", "file", "dir"}[kinds[name]]; *kind)
            by_kind[kind] += (by_kind[kind].empty() ? "" : "|") + name;
    }
    std::string out = "# bash completion of " + page.program + ", made from its manual page\n";
    out += function + "()\n{\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n";
    out += "    COMPREPLY=()\n";
    if (!by_kind.empty()) {
        out += "    case $prev in\n";
        if (by_kind.count("dir"))
            out += "        " + by_kind["dir"] + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
        if (by_kind.count("file"))
            out += "        " + by_kind["file"] + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
        if (by_kind.count("value"))
            out += "        " + by_kind["value"] + ") return ;;\n";
        out += "    esac\n";
    }
    out += "    if [[ $cur == -* ]]; then\n";
    out += "        local options=\"" + names + "\"\n";
    out += "        ((COMP_CWORD == 1)) && options+=\"${options:+ }--help --version\"\n";
    out += "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
    out += "        return\n";
    out += "    fi\n";
    if (pattern.empty())
        out += "    COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    else
        out += "    COMPREPLY=($(compgen -d -- \"$cur\") $(compgen -f -X '!" + pattern + "' -- \"$cur\"))\n";
    out += "}\ncomplete -o filenames -F " + function + " " + page.program + "\n";
    return out;
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error(path + ": cannot be written");
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "help")
            write_file(args[2], cpp_header(args[3], help_text(read_page(args[1]))));
        else if ((args.size() == 3 || args.size() == 4) && args[0] == "completion")
            write_file(args[2], completion_script(read_page(args[1]), args.size() == 4 ? args[3] : ""));
        else {
            std::cerr << "usage: page_tool help PAGE OUT.h VARIABLE | completion PAGE OUT [PATTERN]\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "page_tool: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
