// Makes the STOP key (INT 06h) and Ctrl-C (INT 23h) harmless for the whole run.
#pragma once

namespace inspector {

void install_break_guard();
void remove_break_guard();

} // namespace inspector
