// The build script interpreter: header lines, description, then one command at a time.
#pragma once

namespace builder {

// Interprets the script in script_buffer from `cursor`, writing the pack file as it goes.
// Never returns: the run ends in shut_down, through "end" or an error.
[[noreturn]] void run_script();

} // namespace builder
