// The engine's own way to the XMS driver: it fetches the entry itself and moves with its own
// move structures, one per voice, so that it never shares the XMS module's single structure.
#pragma once
#include "platform/real_mode.h"
#include "xms/xms.h"

namespace playback {

pc98::FarPtr fetch_xms_entry();
// Function 0Bh with interrupts disabled for the driver call only.
void engine_xms_move(pc98::FarPtr entry, const xms::XmsMoveBlock& move);

} // namespace playback
