#include "inspector/playback_control.h"
#include "inspector/program_state.h"
#include "inspector/shut_down.h"
#include "platform/ports.h"
#include "playback/devices.h"
#include "playback/engine.h"

namespace inspector {
namespace {

constexpr uint16_t slave_pic_command_port = 0x08;
constexpr uint8_t non_specific_eoi = 0x20;
constexpr uint16_t engine_time_base = 1000;
constexpr uint16_t rate_step_bias = 0;

void start_engine()
{
    playback::engine_start(program.playback_rate, engine_time_base, program.output_device,
                           rate_step_bias, program.sample_store);
}

} // namespace

void start_playback()
{
    playback::hook_frame_interrupt();
    // With nothing pending on the slave controller this reads 0: an end-of-interrupt now,
    // and 0 written back at shut-down.
    program.saved_port08 = pc98::in8(slave_pic_command_port);
    pc98::out8(slave_pic_command_port, uint8_t(program.saved_port08 | non_specific_eoi));
    playback::save_engine_vectors();
    start_engine();
    playback::clear_port_fe8e();
    program.engine_active = true;
    // The key loop is not part of this program yet: the run ends here, the engine removed.
    shut_down(exit_done);
}

void remove_playback()
{
    playback::set_port_fe8e();
    playback::engine_stop();
    playback::restore_engine_vectors();
    pc98::out8(slave_pic_command_port, program.saved_port08);
    playback::unhook_frame_interrupt();
    program.engine_active = false;
}

} // namespace inspector
