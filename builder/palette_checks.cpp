#include "builder/palette_checks.h"

#include <cstdlib>
#include <vector>

#include "builder/build_context.h"
#include "builder/diagnostics.h"

namespace builder {
namespace {

constexpr int shown_examples = 3;

// One palette record of the pack, and which of its entries no image record has used yet.
struct SavedRange {
    uint32_t at = 0;
    uint32_t command = 0;
    EntrySet unused{};
    bool warned = false;
};

struct PackEntry {
    bool set = false;
    Rgb colour;
    int range = -1;  // the palette record that set it, in saved_ranges
};

// Who last wrote each palette register, and in which command.
struct RegisterOwner {
    std::string picture;
    uint32_t command = 0;
};

struct Checks {
    std::array<PackEntry, 256> pack{};
    std::array<RegisterOwner, 256> owners{};
    std::vector<SavedRange> saved_ranges;
    uint32_t command = 0;
    EntrySet written_by_command{};
    std::vector<std::string> command_pictures;
    bool unset_noted = false;
};

Checks checks;

std::string colour_text(Rgb c)
{
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

// "14-255" or "3, 7-9, 20": the entries of `entries`.
std::string ranges_text(const std::vector<int>& entries)
{
    std::string text;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i;
        while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1)
            ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(entries[i]);
        if (j > i)
            text += "-" + std::to_string(entries[j]);
        i = j + 1;
    }
    return text;
}

std::string joined_pictures(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ":") + console_form(name);
    return text;
}

std::string picture_of(int entry)
{
    const std::string& picture = checks.owners[entry].picture;
    return picture.empty() ? "the screen as this run found it" : console_form(picture);
}

std::string line_of(uint32_t at) { return "line " + std::to_string(place_of(at).line); }

void note_unset_numbers(int unset, int used)
{
    if (unset == 0 || checks.unset_noted)
        return;
    checks.unset_noted = true;
    std::string which = used == 1 ? "the one colour number this record draws is"
                                  : std::to_string(unset) + " of the " + std::to_string(used) +
                                        " colour numbers this record draws are";
    report_note(context.command_start,
                which + " set by no palette record before it, so the pack does not say their colours "
                        "(tovdump shows them grey); a pal command before the record saves them");
}

// A palette record whose entries a picture changed before any record used them.
void warn_of_changed_range(int range, const std::vector<int>& entries)
{
    SavedRange& saved = checks.saved_ranges[range];
    if (saved.warned)
        return;
    saved.warned = true;
    report_warning(saved.at, std::to_string(entries.size()) + " of the entries this pal saves (" + ranges_text(entries) +
                                 ") are changed by " + picture_of(entries.front()) +
                                 " before any record uses them, and the record at " + line_of(context.command_start) +
                                 " draws them in its colours; save the palette after the picture that sets it, "
                                 "or give the pictures one palette with tovpal");
}

} // namespace

bool same_colour(Rgb a, Rgb b)
{
    return std::abs(a.red - b.red) <= same_colour_tolerance && std::abs(a.green - b.green) <= same_colour_tolerance &&
           std::abs(a.blue - b.blue) <= same_colour_tolerance;
}

void forget_palette_checks() { checks = Checks{}; }

void begin_command_checks()
{
    ++checks.command;
    checks.written_by_command = {};
    checks.command_pictures.clear();
}

void picture_loaded(const std::string& name, const EntrySet& written)
{
    checks.command_pictures.push_back(name);
    for (int e = 0; e < 256; ++e) {
        if (!written[e])
            continue;
        checks.written_by_command[e] = true;
        checks.owners[e] = {name, checks.command};
    }
}

void check_palette_record(uint32_t at, int first, int count, std::span<const uint8_t> colours)
{
    std::vector<int> undefined;
    int defined = 0;
    for (int e = 0; e < 256; ++e)
        defined += checks.written_by_command[e];
    for (int j = 0; j < count; ++j)
        if (!checks.written_by_command[(first + j) & 0xFF])
            undefined.push_back((first + j) & 0xFF);
    if (!checks.command_pictures.empty() && !undefined.empty())
        report_warning(at, "palette entries " + ranges_text(undefined) + " are not in the palette of " +
                               joined_pictures(checks.command_pictures) + ", which defines " + std::to_string(defined) +
                               (defined == 1 ? " entry" : " entries") +
                               ": the record saves them as the screen held them");
    int range = int(checks.saved_ranges.size());
    checks.saved_ranges.push_back({at, checks.command, {}, false});
    for (int j = 0; j < count; ++j) {
        int e = (first + j) & 0xFF;
        checks.pack[e] = {true, {colours[3 * j], colours[3 * j + 1], colours[3 * j + 2]}, range};
        checks.saved_ranges[range].unused[e] = true;
    }
}

void check_image_record(const EntrySet& used, const Palette& registers)
{
    int used_count = 0, unset = 0;
    std::vector<int> differing;
    std::vector<std::vector<int>> changed_by_range(checks.saved_ranges.size());
    for (int e = 0; e < 256; ++e) {
        if (!used[e])
            continue;
        ++used_count;
        const PackEntry& entry = checks.pack[e];
        if (!entry.set) {
            ++unset;
            continue;
        }
        SavedRange& saved = checks.saved_ranges[entry.range];
        if (!same_colour(registers[e], entry.colour)) {
            differing.push_back(e);
            if (saved.unused[e] && checks.owners[e].command > saved.command)
                changed_by_range[entry.range].push_back(e);
        }
        saved.unused[e] = false;
    }
    note_unset_numbers(unset, used_count);
    for (size_t range = 0; range < changed_by_range.size(); ++range)
        if (!changed_by_range[range].empty())
            warn_of_changed_range(int(range), changed_by_range[range]);
    if (differing.empty())
        return;
    std::string examples;
    for (size_t i = 0; i < differing.size() && i < shown_examples; ++i) {
        int e = differing[i];
        examples += (i == 0 ? "" : "; ") + std::to_string(e) + " is " + colour_text(registers[e]) + " in " +
                    picture_of(e) + " but " + colour_text(checks.pack[e].colour) + " in the pack (" +
                    line_of(checks.saved_ranges[checks.pack[e].range].at) + ")";
    }
    report_warning(context.command_start,
                   "the pack's palette gives " + std::to_string(differing.size()) + " of the " +
                       std::to_string(used_count) +
                       " colour numbers this record draws other colours than its pictures gave them: " + examples +
                       (differing.size() > shown_examples ? "; ..." : "") +
                       "; give the pictures one palette (tovpal) and save it with pal before their records");
}

void check_difference(const DiffPictures& pictures)
{
    uint32_t renumbered = 0, recoloured = 0;
    for (size_t i = 0; i < pictures.before.size(); ++i) {
        uint8_t a = pictures.before[i], b = pictures.after[i];
        const Rgb& before = pictures.before_palette[a];
        const Rgb& after = pictures.after_palette[b];
        // Renumbered: the very same colour under another number; recoloured: more than rounding.
        renumbered += a != b && before.red == after.red && before.green == after.green && before.blue == after.blue;
        recoloured += a == b && !same_colour(before, after);
    }
    if (renumbered == 0 && recoloured == 0)
        return;
    std::string text = "the two pictures of this diff give ";
    if (renumbered > 0)
        text += "some colours other numbers: the record's size comes from renumbering, " + std::to_string(renumbered) +
                " of the " + std::to_string(pictures.drawn_pixels) +
                " pixels it draws differ only in their colour numbers";
    if (renumbered > 0 && recoloured > 0)
        text += ", and ";
    if (recoloured > 0)
        text += "some numbers other colours: " + std::to_string(recoloured) +
                " pixels keep their number while their colour changes, and the record leaves them out";
    report_warning(context.command_start,
                   text + "; give both pictures one palette (tovpal --out DIR FIRST SECOND) so that the "
                          "record holds only what changes");
}

} // namespace builder
