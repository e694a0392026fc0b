#include "platform/machine/system_port/system_port.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc98 {
namespace {

TEST(SystemPort, BitSetResetDrivesTheBuzzerGate) {
    SystemPort port;
    std::vector<bool> gate;
    port.on_buzzer_gate = [&](bool sounding) { gate.push_back(sounding); };
    EXPECT_FALSE(port.buzzer_sounding());

    struct Step {
        int index;
        uint8_t value;
        uint8_t port_c_after;
    };
    const Step steps[] = {
        {1, 0x06, 0x00},  // reset bit 3: sounding
        {1, 0x06, 0x00},  // again: no change, no callback
        {1, 0x0F, 0x80},  // set bit 7: the gate does not move
        {1, 0x07, 0x88},  // set bit 3: muted
        {1, 0x9B, 0x88},  // a mode word changes nothing
        {0, 0x01, 0x01},  // port C written whole: bit 3 clear, sounding
        {1, 0x03, 0x03},  // set bit 1
    };
    for (const Step& s : steps) {
        port.write(s.index, s.value);
        EXPECT_EQ(port.read(0), s.port_c_after) << int(s.value);
    }
    EXPECT_EQ(gate, (std::vector<bool>{true, false, true}));
}

} // namespace
} // namespace pc98
