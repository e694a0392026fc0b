#include "inspector/melvar.h"

#include "inspector/break_guard.h"
#include "inspector/options.h"
#include "inspector/playback_control.h"
#include "inspector/program_state.h"
#include "inspector/shut_down.h"
#include "inspector/sound_pack.h"
#include "inspector/usage.h"
#include "playback/adpcm.h"
#include "playback/device_board86.h"
#include "playback/engine.h"
#include "platform/dos.h"
#include "xms/xms.h"

namespace inspector {
namespace {

constexpr uint16_t staging_buffer_paragraphs = 4096;  // 64 KB

void reset_run()
{
    reset_program_state();
    playback::adpcm_reset();
    playback::board86_reset();
    playback::engine_reset();
}

void take_staging_buffer()
{
    const auto block = pc98::dos::allocate_memory(staging_buffer_paragraphs);
    if (!block)
        fail("コンベンショナルメモリが不足しています.\n");
    program.staging_buffer = block.value;
}

// The whole largest free extended memory block, whatever the pack's size.
void take_sample_store()
{
    if (xms::xms_present() != xms::driver_installed)
        fail("ＥＭＢが確保できません.\n");
    xms::xms_get_entry();
    const uint16_t free_kb = xms::xms_query_free();
    if (free_kb == 0)
        fail("ＥＭＢが確保できません.\n");
    const uint16_t handle = xms::xms_alloc(free_kb);
    if (handle == 0)
        fail("ＥＭＢが確保できません.\n");
    program.sample_store = handle;
    program.store_capacity = uint32_t(free_kb) * 1024;
    program.sample_store_held = true;
}

void apply(const Options& options)
{
    program.output_device = options.output_device;
    program.playback_rate = options.playback_rate;
    program.follow_sample_rate = options.follow_sample_rate;
}

} // namespace

void melvar(std::span<const std::string> arguments)
{
    reset_run();
    install_break_guard();
    print_banner();
    // The usage for a bare command line comes before any memory is requested.
    if (arguments.empty())
        print_usage();
    take_staging_buffer();
    const Options options = scan_options(arguments);
    apply(options);
    if (!options.pack_argument)
        print_usage();
    if (program.output_device != OutputDevice::ListOnly)
        take_sample_store();
    if (program.output_device == OutputDevice::Board86 && playback::detect_board86() == 0)
        program.output_device = OutputDevice::Beeper;

    open_pack(arguments[*options.pack_argument]);
    list_pack();
    if (program.output_device == OutputDevice::ListOnly)
        shut_down(exit_done);
    start_playback();
}

} // namespace inspector
