// What the player shows a person at the terminal, on standard error: after the listing a legend
// of the keys, then a status line kept up to date in place (which sample sounds on which voice,
// the engine's rate, the device). Only when keys come from the terminal and standard error is
// one; never with a key script. Standard output, the listing, is never touched.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspector/program_state.h"
#include "inspector/sample_keys.h"

namespace inspector {

// The key of a sample: "0"-"9", "A"-"Z"; none from 36 on.
std::optional<char> key_of_sample(uint16_t index);

// The legend for the samples' source names (Shift-JIS), several keys a line.
std::string key_legend(const std::vector<std::string>& names);

// The legend's line for a pack whose samples play at more than one rate, when each follows its
// own (no -R): a key at another rate than the engine's restarts the engine, which silences the
// voices sounding. "" for a pack of one rate.
std::string mixed_rates_note(std::span<const uint16_t> rates, bool follow_sample_rate);

// One line: each voice's sample (key and name) or "-", the rate and the device; at most 79
// columns.
std::string status_text(const std::array<std::optional<uint16_t>, 4>& voice_samples,
                        const std::vector<std::string>& names, uint16_t rate, OutputDevice device);

// Once after the listing: the note about samples without a key (always, on standard error), and
// the legend when the display is on.
void show_player_legend();
// Rewrites the status line when what it shows has changed.
void update_player_status();
// With the display on, keeps the status up to date until a key is waiting.
void show_status_until_key();
// Ends the status line, so that the terminal goes on below it.
void end_player_status();

} // namespace inspector
