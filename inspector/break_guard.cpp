#include "inspector/break_guard.h"

#include "inspector/program_state.h"
#include "platform/cpu.h"
#include "platform/dos.h"

namespace inspector {
namespace {

constexpr uint8_t stop_key_vector = 0x06;
constexpr uint8_t ctrl_c_vector = 0x23;

// Returns from the interrupt and nothing else, so neither key can end the run past shut_down.
void ignore_break() {}

} // namespace

void install_break_guard()
{
    pc98::disable_interrupts();
    program.saved_stop_vector = pc98::dos::get_vector(stop_key_vector);
    program.saved_break_vector = pc98::dos::get_vector(ctrl_c_vector);
    pc98::dos::set_vector(stop_key_vector, ignore_break);
    pc98::dos::set_vector(ctrl_c_vector, ignore_break);
    pc98::enable_interrupts();
}

void remove_break_guard()
{
    pc98::disable_interrupts();
    pc98::dos::set_vector(stop_key_vector, program.saved_stop_vector);
    pc98::dos::set_vector(ctrl_c_vector, program.saved_break_vector);
    pc98::enable_interrupts();
}

} // namespace inspector
