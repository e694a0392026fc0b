// The parts of a build script, one function each; run_script calls them in script order.
#pragma once
#include "builder/shut_down.h"

namespace builder {

// Pack file name, title and description: creates the pack file and writes its header and
// description; leaves the cursor on the LF of the "." line.
void read_script_header();

// The commands; each starts with the cursor on its keyword and writes its record.
void run_norm();
void run_diff();
void run_clear();
void run_pal();

struct Command {
    const char* keyword;
    void (*run)();
};

// Tried in this order: the first keyword whose bytes stand at the script's cursor runs.
inline constexpr Command commands[] = {
    {"norm", run_norm},
    {"diff", run_diff},
    {"clear", run_clear},
    {"pal", run_pal},
    {"end", end_build},
};

} // namespace builder
