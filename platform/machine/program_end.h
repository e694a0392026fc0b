// How dos::terminate reaches run_program: an exception of its own type, which no program code
// catches by accident (it is not a std::exception).
#pragma once
#include <cstdint>

namespace pc98 {

struct ProgramEnd {
    uint8_t exit_code;
};

} // namespace pc98
