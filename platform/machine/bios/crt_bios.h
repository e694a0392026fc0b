// The CRT BIOS, INT 18h, as far as programs here call it: AH = 0Bh mode sense (AL = the mode
// byte at 0000:053Ch), 0Ah mode set, 13h cursor address (DX), 11h cursor on, 12h cursor off.
// What BX means to the mode calls is not known: its value is kept with each call.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/cpu.h"
#include "platform/machine/memory/address_space.h"
#include "platform/machine/notes.h"

namespace pc98 {

class CrtBios {
public:
    struct Call {
        uint8_t function;  // AH
        uint8_t al;
        uint16_t bx, dx;
    };

    CrtBios(AddressSpace& memory, Notes& notes) : memory_(memory), notes_(notes) {}

    void interrupt(Registers& registers);

    uint16_t cursor_address() const { return cursor_address_; }
    bool cursor_shown() const { return cursor_shown_; }
    // The calls made so far, oldest first (at most max_calls are kept).
    const std::vector<Call>& calls() const { return calls_; }
    static constexpr size_t max_calls = 256;

private:
    AddressSpace& memory_;
    Notes& notes_;
    uint16_t cursor_address_ = 0;
    bool cursor_shown_ = true;
    std::vector<Call> calls_;
};

} // namespace pc98
