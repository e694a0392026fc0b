#include "tools/tovdump/palette_coverage.h"

namespace tovdump {

Coverage palette_coverage(std::span<const uint8_t> colours, std::span<const uint8_t> drawn,
                          const std::array<bool, 256>& set)
{
    std::array<bool, 256> used{};
    for (size_t i = 0; i < colours.size(); ++i)
        if (drawn[i])
            used[colours[i]] = true;
    Coverage coverage;
    for (int c = 0; c < 256; ++c) {
        coverage.used += used[c];
        coverage.uncovered += used[c] && !set[c];
    }
    return coverage;
}

std::string coverage_note(const Coverage& coverage, const std::string& source)
{
    if (coverage.uncovered == 0)
        return "";
    const bool one = coverage.uncovered == 1;
    const std::string which = coverage.used == 1 ? "the one colour number it draws"
                                                 : std::to_string(coverage.uncovered) + " of the " +
                                                       std::to_string(coverage.used) + " colour numbers it draws";
    return "  note: " + which + (one ? " is" : " are") + " not set by " + source +
           (one ? "; it shows as grey\n" : "; they show as grey\n");
}

} // namespace tovdump
