#include "playback/engine_rates.h"

#include <algorithm>

namespace playback {

uint8_t choose_board_rate_code(uint16_t rate, uint16_t rate_step_bias)
{
    int index = 7;
    while (index > 0 && board86_rate_table[index] < rate)
        --index;
    return uint8_t(std::max(index - int(rate_step_bias), 0));
}

uint16_t playable_rate(uint16_t rate, OutputDevice device, uint32_t timer_clock)
{
    if (device == OutputDevice::Beeper || device == OutputDevice::Ssg) {
        const uint32_t lowest = (timer_clock + 65534) / 65535;  // the count must fit 16 bits
        return uint16_t(std::max<uint32_t>(rate, lowest));
    }
    return std::clamp(rate, lowest_board_source_rate, board86_rate_table[0]);
}

} // namespace playback
