#include "inspector/player_display.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/sjis.h"
#include "playback/engine.h"
#include "playback/engine_rates.h"

namespace inspector {
namespace {

constexpr size_t legend_columns = 4;
constexpr size_t legend_name_width = 16;
constexpr size_t status_name_width = 9;
constexpr size_t status_width = 79;

struct Display {
    bool on = false;
    std::string shown;  // the status line as last written
    std::vector<std::string> names;  // the samples' source names, fixed once the pack is listed
};
Display display;

void write_error(const std::string& text) { pc98::dos::write_stderr(text.data(), text.size()); }

bool is_console(pc98::dos::FileHandle handle)
{
    const auto info = pc98::dos::device_info(handle);
    return info && (info.value & (pc98::dos::console_input_bit | pc98::dos::console_output_bit));
}

// The first bytes of a Shift-JIS text that fill at most `width` columns, never half a character
// (a two-byte character is two columns wide).
std::string fit(const std::string& text, size_t width)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = pc98::is_sjis_lead_byte(uint8_t(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + length > width)
            break;
        end += length;
    }
    return text.substr(0, end);
}

std::string sample_label(uint16_t index)
{
    const auto key = key_of_sample(index);
    return key ? std::string(1, *key) : std::to_string(index);
}

const char* device_name(OutputDevice device)
{
    switch (device) {
    case OutputDevice::Beeper: return "beeper";
    case OutputDevice::Ssg: return "SSG";
    case OutputDevice::Board86: return "86 board";
    default: return "no device";
    }
}

std::vector<std::string> sample_names()
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < program.sample_count; ++i)
        names.emplace_back(program.sample_name_table[i].data());
    return names;
}

// The sample whose stored bytes hold `position`.
std::optional<uint16_t> sample_at(uint32_t position)
{
    for (uint16_t i = 0; i < program.sample_count; ++i)
        if (position >= program.sample_offset_table[i] &&
            position - program.sample_offset_table[i] < program.sample_length_table[i])
            return i;
    return std::nullopt;
}

} // namespace

std::optional<char> key_of_sample(uint16_t index)
{
    if (index < 10)
        return char('0' + index);
    if (index < keyed_samples)
        return char('A' + index - 10);
    return std::nullopt;
}

std::string key_legend(const std::vector<std::string>& names)
{
    std::string legend = "\nkeys:\n";
    const size_t keyed = std::min<size_t>(names.size(), keyed_samples);
    for (size_t i = 0; i < keyed; ++i) {
        const std::string name = fit(names[i], legend_name_width);
        legend += (i % legend_columns ? " " : "  ") + std::string(1, *key_of_sample(uint16_t(i))) + " " + name;
        if ((i + 1) % legend_columns && i + 1 < keyed)
            legend += std::string(legend_name_width - name.size(), ' ');
        else
            legend += "\n";
    }
    return legend + "  space the next in turn   return stop all   ESC end\n";
}

std::string mixed_rates_note(std::span<const uint16_t> rates, bool follow_sample_rate)
{
    std::vector<uint16_t> distinct(rates.begin(), rates.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (!follow_sample_rate || distinct.size() < 2)
        return "";
    std::string rates_text;
    if (distinct.size() > 3) {
        rates_text = std::to_string(distinct.size()) + " rates from " + std::to_string(distinct.front()) + " to " +
                     std::to_string(distinct.back());
    } else {
        rates_text = "rates";
        for (size_t i = 0; i < distinct.size(); ++i)
            rates_text += (i == 0 ? " " : i + 1 == distinct.size() ? " and " : ", ") + std::to_string(distinct[i]);
    }
    return "  " + rates_text + " Hz: a key at another rate restarts the engine,\n"
           "  which silences the voices sounding (-Rn plays every sample at one rate)\n";
}

std::string status_text(const std::array<std::optional<uint16_t>, 4>& voice_samples,
                        const std::vector<std::string>& names, uint16_t rate, OutputDevice device)
{
    std::string text;
    for (const auto& sample : voice_samples) {
        if (sample && *sample < names.size())
            text += "[" + sample_label(*sample) + " " + fit(names[*sample], status_name_width) + "] ";
        else
            text += "[-] ";
    }
    text += " " + std::to_string(rate) + " Hz  " + device_name(device);
    return fit(text, status_width);
}

// A sample at a rate the device cannot play sounds at the nearest it can: one note for each.
void note_unplayable_rates()
{
    if (!program.follow_sample_rate)
        return;  // -R: every sample at that rate
    const uint32_t clock = playback::timer_clock();
    for (uint16_t i = 0; i < program.sample_count; ++i) {
        const uint16_t rate = program.sample_rate_table[i];
        const uint16_t played = playback::playable_rate(rate, program.output_device, clock);
        if (played != rate)
            write_error("melvar: sample " + std::to_string(i) + " is at " + std::to_string(rate) + " Hz, " +
                        (played > rate ? "below the lowest" : "above the highest") + " rate the " +
                        device_name(program.output_device) + " plays: it sounds at " + std::to_string(played) +
                        " Hz\n");
    }
}

void show_player_legend()
{
    note_unplayable_rates();
    // Of the samples loaded: space reaches each of them.
    if (const std::string note = unkeyed_note(program.sample_count); !note.empty())
        write_error(note);
    display = {.on = is_console(0) && is_console(2)};
    if (display.on) {
        display.names = sample_names();
        write_error(key_legend(display.names) +
                    mixed_rates_note(std::span(program.sample_rate_table).first(program.sample_count),
                                     program.follow_sample_rate));
    }
}

void update_player_status()
{
    if (!display.on)
        return;
    std::array<std::optional<uint16_t>, 4> voice_samples;
    const uint8_t playing = playback::playing_voices();
    for (int v = 0; v < 4; ++v)
        if (playing & (1 << v))
            voice_samples[size_t(v)] = sample_at(playback::voice_position(v));
    const std::string text = status_text(voice_samples, display.names, playback::engine_rate(), program.output_device);
    if (text == display.shown)
        return;
    // Rewritten in place: back to the line's start, the new text, blanks over what was longer.
    const size_t blanks = display.shown.size() > text.size() ? display.shown.size() - text.size() : 0;
    write_error("\r" + text + std::string(blanks, ' '));
    display.shown = text;
}

void show_status_until_key()
{
    if (!display.on)
        return;
    while (!pc98::dos::key_waiting())
        update_player_status();
}

void end_player_status()
{
    if (display.on && !display.shown.empty())
        write_error("\n");
    display = {};
}

} // namespace inspector
