// The PC-98's two 8259A controllers: the master at 00h / 02h, the slave at 08h / 0Ah with its
// INT output on the master's IR7. IRQ 0-7 are the master's lines (IRQ 7 is the slave), IRQ 8-15
// the slave's. `reset_as_bios_leaves` puts both where the firmware leaves them for a program.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/machine/pic/pic8259.h"

namespace pc98 {

class InterruptControllers {
public:
    static constexpr int slave_line = 7;  // the master input the slave's INT drives

    // Power-on: both chips wait for their initialisation words.
    InterruptControllers();

    // The firmware's initialisation:
    //   master: ICW1 11h (edge, cascade, ICW4), ICW2 08h (IRQ 0-7 = INT 08h-0Fh),
    //           ICW3 80h (slave on IR7), ICW4 1Dh (special fully nested, buffered master, 8086);
    //   slave:  ICW1 11h, ICW2 10h (IRQ 8-15 = INT 10h-17h), ICW3 07h (id 7), ICW4 09h (buffered
    //           slave, 8086).
    // Masks as this machine's firmware leaves them: master 7Dh (only IRQ 1, the keyboard, and the
    // cascade line IRQ 7 open; a program opens the timer and the retrace line itself), slave FFh
    // (no slave device is in use until a program opens its line). Both read IRR on port 0.
    void reset_as_bios_leaves();

    Pic8259& master() { return master_; }
    Pic8259& slave() { return slave_; }

    // IRQ line n (0-15) of the bus. IRQ 7 is the slave's output and not a device line.
    void set_irq(int irq, bool level);

    // The processor's INT input; on_interrupt follows it.
    bool interrupt_pending() const { return master_.output(); }
    std::function<void(bool level)> on_interrupt;

    // The acknowledge cycle: the vector of the request taken; a slave line's vector comes from
    // the slave.
    uint8_t acknowledge();

private:
    Pic8259 master_;
    Pic8259 slave_;
};

} // namespace pc98
