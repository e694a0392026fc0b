// The playing phase: keys choose samples, space plays them in turn, return silences all, and
// the ESC key held down ends the run.
#pragma once
#include <cstdint>
#include <optional>

namespace inspector {

// The sample a key character names: "0"-"9" 0 to 9, "A"-"Z" and "a"-"z" 10 to 35, space the
// next in the sequence (which it advances); nothing for return or any other character.
std::optional<uint16_t> sample_index_for_key(uint8_t key);

// engine_start at `playback_rate` on the chosen device, with the program's time base.
void start_engine();

// Runs until a key read leaves the ESC key down, then shuts the program down.
[[noreturn]] void key_loop();

} // namespace inspector
