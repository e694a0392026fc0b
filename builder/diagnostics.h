// Messages for people and their editors on standard error, beside the Shift-JIS messages of
// standard output, which they never change: "SCRIPT:LINE:COLUMN: error: TEXT" (the form
// compilers use, so that editors and make jump to the place), then the script's line and a
// caret under the column. LINE and COLUMN count from 1, the column in bytes of the line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace builder {

// The script as read, kept unchanged for showing its lines (the interpreter overwrites some
// bytes of script_buffer with zeros); `name` is the completed script name.
void keep_script_text(std::string_view name, std::string_view text);
void forget_script_text();
// The completed script name, as the messages show it.
const std::string& kept_script_name();

struct ScriptPlace {
    uint32_t line = 1;
    uint32_t column = 1;
};
// The line and column of byte `at` of the script; at the end of the script, the place just
// after the last byte of its last line.
ScriptPlace place_of(uint32_t at);

// Text of the script for a message: as it is, or, when it was saved as UTF-8, in its
// Shift-JIS form, which the console turns back into the characters its writer typed.
std::string console_form(std::string_view script_text);

// TEXT in Shift-JIS or ASCII; at the script's byte `at`. Before a script is kept, and for
// errors without a script line, the form is "tov: error: TEXT".
void report_error(uint32_t at, std::string_view text);
void report_warning(uint32_t at, std::string_view text);
void report_note(uint32_t at, std::string_view text);
void report_run_error(std::string_view text);

} // namespace builder
