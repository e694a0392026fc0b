#include "platform/machine/bios/interrupt_vectors.h"

#include "platform/dos.h"
#include "platform/ports.h"

namespace pc98::bios {
namespace {

constexpr uint16_t master_command = 0x00, slave_command = 0x08;
constexpr uint8_t non_specific_eoi = 0x20, read_irr = 0x0A, read_isr = 0x0B;

// IRQ 0-6 (INT 08h-0Eh): one end-of-interrupt to the master. The system timer's entry, INT 08h,
// is one of them: the 100 Hz tick counts nothing here.
void master_line() { out8(master_command, non_specific_eoi); }

// IRQ 8-15 (INT 10h-17h): the slave first, then the master once the slave has nothing left in
// service. The slave's reads are put back to IRR afterwards, where the firmware keeps them.
void slave_line()
{
    out8(slave_command, non_specific_eoi);
    out8(slave_command, read_isr);
    const bool slave_idle = in8(slave_command) == 0;
    out8(slave_command, read_irr);
    if (slave_idle)
        out8(master_command, non_specific_eoi);
}

// INT 0Fh is the slave's cascade input: a request taken there with nothing behind it is
// spurious and nothing is in service, so it gets no end-of-interrupt.

[[noreturn]] void break_key() { dos::terminate(break_exit_code); }

} // namespace

void return_at_once() {}

void fill_vector_table(std::array<InterruptHandler, 256>& vectors)
{
    vectors.fill(return_at_once);
    for (int v = 0x08; v <= 0x0E; ++v)
        vectors[v] = master_line;
    for (int v = 0x10; v <= 0x17; ++v)
        vectors[v] = slave_line;
    vectors[0x23] = break_key;
}

} // namespace pc98::bios
