#include "tools/rozpack/record_rate.h"

namespace rozpack {

Result<int> record_rate(int asked, int own_rate, const std::string& what, std::ostream& notes)
{
    if (asked)
        return asked;
    if (own_rate > highest_board_rate) {
        notes << "rozpack: " << what << ": " << own_rate << " Hz is faster than the sound board plays; resampled to "
              << highest_board_rate << " Hz\n";
        return highest_board_rate;
    }
    if (own_rate < 1)
        return Failure{what + ": its rate of " + std::to_string(own_rate) +
                       " Hz does not fit a pack (1 to 65535 Hz); give --rate"};
    return own_rate;
}

} // namespace rozpack
