#include "inspector/slave_command.h"

#include "platform/ports.h"

namespace inspector {
namespace {

constexpr uint16_t slave_command_port = 0x08;
constexpr uint8_t non_specific_eoi = 0x20;
// A byte with bit 4 set is an initialisation command and one with bit 3 set a read-register
// command: a request pending when the port was read must not turn the write into either.
constexpr uint8_t command_kind_bits = 0x18;

void write_operation_command(uint8_t value)
{
    pc98::out8(slave_command_port, uint8_t(value & ~command_kind_bits));
}

} // namespace

uint8_t acknowledge_slave_controller()
{
    // Nothing pending or in service reads 0: a plain end-of-interrupt now, 0 at shut-down.
    const uint8_t saved = pc98::in8(slave_command_port);
    write_operation_command(uint8_t(saved | non_specific_eoi));
    return saved;
}

void restore_slave_controller(uint8_t saved) { write_operation_command(saved); }

} // namespace inspector
