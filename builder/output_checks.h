// The files a run writes (the pack, the dependency file) are never the files it reads (the
// script, the pictures), however they are named: through links, ".\", in another case. Each
// clash is refused where it shows, before anything of the named files is touched, and so is a
// name that a make rule cannot hold when a dependency file is asked for.
#pragma once
#include <cstdint>
#include <string>

namespace builder {

// After the script is read: the dependency file is not the script, and the script's name can
// stand in a make rule.
void check_script_against_outputs();
// Before the pack file (line 2, at `line_start`) is made: it is not the script and not the
// dependency file, and its name can stand in a make rule.
void check_pack_name(const char* pack_name, uint32_t line_start);
// Before picvu draws picture `name` (its entry at `entry_start`): it is not the pack and not the
// dependency file, and its name can stand in a make rule.
void check_picture_against_outputs(const std::string& name, uint32_t entry_start);

} // namespace builder
