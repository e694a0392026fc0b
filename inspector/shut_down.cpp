#include "inspector/shut_down.h"

#include <cstdarg>

#include "inspector/break_guard.h"
#include "inspector/playback_control.h"
#include "inspector/program_state.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "xms/xms.h"

namespace inspector {

void shut_down(uint8_t exit_code)
{
    if (program.engine_active)
        remove_playback();
    if (program.sample_store_held) {
        xms::xms_free(program.sample_store);
        program.sample_store_held = false;
    }
    // Keys pressed during the run must not reach the command prompt.
    while (pc98::dos::key_waiting())
        pc98::dos::read_key();
    remove_break_guard();
    pc98::dos::terminate(exit_code);
}

void fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    pc98::dos::vprint(pc98::sjis(format), arguments);
    va_end(arguments);
    shut_down(exit_failed);
}

} // namespace inspector
