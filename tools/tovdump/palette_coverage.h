// Which of the colour numbers a record draws its palette leaves unset (they show in the grey
// ramp), and tovdump's note of it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tovdump {

// How many different colour numbers the drawn pixels use, and how many of them `set` does not
// cover.
struct Coverage {
    int used = 0, uncovered = 0;
};
Coverage palette_coverage(std::span<const uint8_t> colours, std::span<const uint8_t> drawn,
                          const std::array<bool, 256>& set);

// The one-line note under a record shown in the palette `source` names ("the palette records
// before it"): empty when the palette covers every colour number it draws.
std::string coverage_note(const Coverage& coverage, const std::string& source);

} // namespace tovdump
