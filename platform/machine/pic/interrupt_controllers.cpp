/*
 * Chains the two controllers: the slave's output drives a master input, the master's output drives
 * the processor, and an acknowledge follows the same path back to find the vector.
 */
#include "platform/machine/pic/interrupt_controllers.h"

namespace pc98 {

InterruptControllers::InterruptControllers() {
    slave_.on_output = [this](bool level) { master_.set_input(slave_line, level); };
    master_.on_output = [this](bool level) {
        if (on_interrupt) on_interrupt(level);
    };
}

void InterruptControllers::reset_as_bios_leaves() {
    const uint8_t master_words[] = {0x08, 0x80, 0x1D, 0x7D};
    const uint8_t slave_words[] = {0x10, 0x07, 0x09, 0xFF};
    master_.write(0, 0x11);
    for (uint8_t w : master_words) master_.write(1, w);
    slave_.write(0, 0x11);
    for (uint8_t w : slave_words) slave_.write(1, w);
}

void InterruptControllers::set_irq(int irq, bool level) {
    if (irq >= 8)
        slave_.set_input(irq - 8, level);
    else if (irq != slave_line)
        master_.set_input(irq, level);
}

uint8_t InterruptControllers::acknowledge() {
    // No request left (masked or withdrawn since INT rose): the master answers IR7 on its own.
    if (!master_.output()) return master_.vector_for(master_.acknowledge());
    const int line = master_.acknowledge();
    if (master_.has_slave_on(line)) return slave_.vector_for(slave_.acknowledge());
    return master_.vector_for(line);
}

} // namespace pc98
