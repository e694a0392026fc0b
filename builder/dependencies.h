// The files a run read, for make: "tov --depfile FILE SCRIPT" writes FILE as one rule, the pack
// as target and the script and every picture the run loaded as prerequisites, host paths
// escaped as make reads them.
#pragma once
#include <string>
#include <string_view>

namespace builder {

void forget_dependencies();
void note_script(const std::string& dos_path);
void note_pack(const char* dos_path);
void note_picture(const std::string& dos_path);

// "PACK: SCRIPT PICTURE...\n", each name escaped as make_escaped says, then an empty rule for
// each picture ("\nPICTURE:\n").
std::string dependency_rule();
// Writes dependency_rule() to `dos_path`: "" when written, else why it could not be.
std::string write_dependency_file(const std::string& dos_path);

// One path as a make word: "$" doubled; blanks, "#" and ":" behind a backslash, and so the
// wildcard characters "*", "?", "[" and "]" of a word that make would otherwise expand to the
// files it matches. As a target "%" too, so that the rule is not a pattern rule (among the
// prerequisites of an ordinary rule "%" is plain); as a prerequisite "|", which would
// otherwise begin the order-only ones (in a target it is plain, and a backslash would stay).
enum class MakeRole { target, prerequisite };
std::string make_escaped(std::string_view path, MakeRole role);

// Why make cannot read `path` in a rule, however it is escaped ("" when it can): a newline
// ends the rule, a tab is read as a blank, ";" starts the recipe, "=" makes the line a
// variable's value.
std::string unwritable_in_make(std::string_view path);

} // namespace builder
