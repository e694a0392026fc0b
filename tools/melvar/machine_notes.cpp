#include "tools/melvar/machine_notes.h"

#include "inspector/options.h"
#include "playback/devices.h"

namespace melvar_notes {

std::vector<std::string> notes_for(std::span<const std::string> arguments, const pc98::Settings& machine)
{
    const inspector::Options options = inspector::scan_options(arguments);
    std::vector<std::string> notes;
    if (!options.ignored.empty()) {
        std::string note = options.ignored.size() == 1 ? "ignored the unknown option" : "ignored the unknown options";
        for (const std::string& option : options.ignored)
            note += " " + option;
        notes.push_back(note);
    }
    notes.insert(notes.end(), options.rate_notes.begin(), options.rate_notes.end());
    if (!options.pack_argument)
        return notes;  // the usage is shown; nothing plays
    // The engine reaches the SSG at one fixed port whatever board there is.
    const auto& board = machine.board86;
    switch (options.output_device) {
    case inspector::OutputDevice::Board86:
        if (!board)
            notes.push_back("no 86 board in this machine: -H plays through the beeper");
        break;
    case inspector::OutputDevice::Ssg:
        if (!board)
            notes.push_back("no 86 board in this machine: -S plays nothing");
        else if (board->base != playback::ssg_address)
            notes.push_back("the SSG answers at 288h on this board; -S plays nothing");
        break;
    default: break;
    }
    return notes;
}

} // namespace melvar_notes
