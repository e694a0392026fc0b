// The parts of a build script, one function each; run_script calls them in script order.
#pragma once

namespace builder {

// Pack file name, title and description: creates the pack file and writes its header and
// description; leaves the cursor on the LF of the "." line.
void read_script_header();

// The commands; each starts with the cursor on its keyword and writes its record.
void run_norm();
void run_diff();
void run_clear();
void run_pal();

} // namespace builder
