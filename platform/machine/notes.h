// Odd guest behaviour (an unmapped port, an unknown BIOS function) is noted once on the error
// stream and the machine runs on.
#pragma once
#include <set>
#include <string>

namespace pc98 {

class Notes {
public:
    // Prints "pc98: MESSAGE" the first time this message is seen by this machine.
    void once(const std::string& message);

private:
    std::set<std::string> seen_;
};

} // namespace pc98
