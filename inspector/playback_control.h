// Installing the playback engine once the samples are loaded, and removing it at shut-down.
#pragma once

namespace inspector {

// Called once the pack is closed, when a device is chosen. Does not return.
[[noreturn]] void start_playback();

// Undoes start_playback's installation: shut_down's first step while engine_active is set,
// before sample_store is freed, since the engine's handlers read from it.
void remove_playback();

} // namespace inspector
