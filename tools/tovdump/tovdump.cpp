#include "tools/tovdump/tovdump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/dos.h"
#include "platform/host/input_file.h"
#include "tools/tovdump/pack_mag.h"
#include "tools/cli/standard_options.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/pack_reader.h"
#include "pictures/png_writer.h"
#include "tools/tovdump/contact_sheet.h"
#include "tools/tovdump/record_views.h"
#include "tools/tovdump/palette_coverage.h"
#include "tools/tovdump/picture_palette.h"
#include "tools/tovdump/shown_palette.h"

namespace tovdump {
namespace {

// A build script of at most 8192 bytes has room for no more records than fill this (each
// under 64 KB): a longer file is no pack tov made, and is refused before it is read.
constexpr uint64_t max_pack_bytes = 64u << 20;

struct Options {
    std::string pack;
    std::optional<std::string> png_directory;
    std::optional<std::string> mag_directory;
    std::optional<std::string> sheet_file;
    std::optional<std::string> palette;  // a record number or a picture file
    bool indexed = false, crop = false, composite = false;
};

// Standard output through DOS, so that Shift-JIS titles, descriptions and names reach the
// console's conversion.
void say(const std::string& text)
{
    pc98::dos::write_stdout(text.data(), text.size());
}

// A command line that cannot be used: one line, and nothing read.
[[noreturn]] void refuse(const std::string& problem)
{
    std::fputs(cli::usage_error("tovdump", problem).c_str(), stderr);
    pc98::dos::terminate(1);
}

// The options that take a value, with what the help calls it, and those that are flags.
struct ValuedOption {
    const char* name;
    std::optional<std::string> Options::*member;
    const char* value;
};
constexpr std::array<ValuedOption, 4> valued_options{{
    {"--png", &Options::png_directory, "a DIR"},
    {"--mag", &Options::mag_directory, "a DIR"},
    {"--sheet", &Options::sheet_file, "a FILE.png"},
    {"--palette", &Options::palette, "N or a PICTURE"},
}};

struct FlagOption {
    const char* name;
    bool Options::*member;
};
constexpr std::array<FlagOption, 3> flag_options{{
    {"--indexed", &Options::indexed},
    {"--crop", &Options::crop},
    {"--composite", &Options::composite},
}};

// The entry of `table` called `name`, or null.
template <typename Entry, size_t count>
const Entry* find_option(const std::array<Entry, count>& table, const std::string& name)
{
    const auto found = std::find_if(table.begin(), table.end(), [&](const Entry& entry) { return name == entry.name; });
    return found == table.end() ? nullptr : &*found;
}

// A command line that can be used but asks for what the pack cannot give.
[[noreturn]] void give_up(const std::string& message)
{
    std::fprintf(stderr, "tovdump: %s\n", message.c_str());
    pc98::dos::terminate(1);
}

Options parse_options(std::span<const std::string> arguments)
{
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (const FlagOption* flag = find_option(flag_options, argument)) {
            if (options.*flag->member)
                refuse(argument + " is given twice");
            options.*flag->member = true;
        } else if (const ValuedOption* valued = find_option(valued_options, argument)) {
            std::optional<std::string>& value = options.*valued->member;
            if (i + 1 == arguments.size())
                refuse(argument + " needs " + valued->value);
            if (value.has_value())
                refuse(argument + " is given twice");
            value = arguments[++i];
        } else if (argument.starts_with("-") && argument.size() > 1) {
            refuse("unknown option " + argument);
        } else if (!options.pack.empty()) {
            refuse("unexpected argument " + argument);
        } else {
            options.pack = argument;
        }
    }
    if (options.pack.empty())
        refuse("no PACK given");
    if ((options.indexed || options.crop || options.composite) && !options.png_directory)
        refuse("--indexed, --crop and --composite shape the pictures of --png DIR: give --png too");
    return options;
}

// --palette: a record number of the pack, or a picture whose palette to take.
std::optional<ShownPalette> fixed_palette(const Options& options, const GraphicsPack& pack)
{
    if (!options.palette)
        return std::nullopt;
    const std::string& choice = *options.palette;
    if (!choice.empty() && choice.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long number = std::stoul(choice.substr(0, 9));
        if (choice.size() > 9 || number >= pack.records.size())
            give_up("--palette " + choice + ": the pack has no record of that number (it has " +
                   std::to_string(pack.records.size()) + ")");
        return palette_at_record(pack, number);
    }
    PicturePalette picture = palette_of_picture(choice);
    if (!picture.palette && !std::filesystem::exists(choice))
        give_up("--palette " + choice + ": no such picture, nor a record number of the pack (it has " +
                std::to_string(pack.records.size()) + " records)");
    if (!picture.palette)
        give_up("--palette " + choice + ": " + picture.error);
    return picture.palette;
}

std::string quoted_names(const PackRecord& record)
{
    std::string text;
    for (const std::string& list : record.name_lists)
        text += (text.empty() ? "\"" : " \"") + list + "\"";
    return text;
}

std::string describe(size_t number, const PackRecord& record)
{
    std::string line = "record " + std::to_string(number) + " at offset " + std::to_string(record.offset) + ": " +
                       kind_name(record.kind);
    if (record.kind == RecordKind::palette) {
        line += " " + palette_entries_text(record) + " (palette_offset " +
                std::to_string(record.palette_offset) + ", palette_length " + std::to_string(record.palette_length) +
                "), names " + quoted_names(record);
    } else {
        const codec::ScreenRect& r = record.rect;
        line += " (" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + "," +
                std::to_string(r.y2) + "), names " + quoted_names(record) + ", data " +
                std::to_string(record.data_length) + " bytes, record_param " + std::to_string(record.record_param);
    }
    return line + "\n";
}

// The one-line note for an image record shown in a palette that leaves some of its colour
// numbers unset (they show as the grey ramp): empty when the palette covers them all.
std::string coverage_note(const PackRecord& record, const ShownPalette& palette)
{
    const ScreenLayer layer = decode_record(record);
    return coverage_note(palette_coverage(layer.colours, layer.drawn, palette.set), palette.source);
}

void list_pack(const GraphicsPack& pack, const std::vector<ShownPalette>& palettes)
{
    say("title: " + pack.title + "\n");
    say("description: " + std::to_string(pack.description.size()) + " bytes\n");
    if (!pack.description.empty())
        say(pack.description + (pack.description.ends_with("\n") ? "" : "\n"));
    for (size_t i = 0; i < pack.records.size(); ++i) {
        say(describe(i, pack.records[i]));
        if (pack.records[i].kind != RecordKind::palette)
            say(coverage_note(pack.records[i], palettes[i]));
    }
    say("records: " + std::to_string(pack.records.size()) + "\n");
}

bool save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (!pictures::save_file(path, bytes)) {
        std::fprintf(stderr, "tovdump: %s: cannot be written\n", path.c_str());
        return false;
    }
    say("wrote " + path + "\n");
    return true;
}

// How --png writes a picture of the screen: true colour or indexed, whole or cropped.
struct PngStyle {
    bool indexed = false, crop = false;
};

// `stem` is DIR/NNN-KIND; a cropped picture's name and oFFs chunk give its place.
bool write_layer_png(const std::string& stem, const ScreenLayer& layer, const PackPalette& palette, PngStyle style)
{
    Box box = whole_screen;
    std::optional<pictures::PngOffset> offset;
    std::string name = stem;
    if (style.crop) {
        const std::optional<Box> drawn = drawn_box(layer);
        if (!drawn) {
            say("no picture for " + stem + ": it draws no pixel\n");
            return true;
        }
        box = *drawn;
        offset = pictures::PngOffset{box.x, box.y};
        name += "+" + std::to_string(box.x) + "+" + std::to_string(box.y);
    }
    if (!style.indexed)
        return save(name + ".png", pictures::encode_png_rgba(box.width, box.height, rgba_picture(layer, palette, box), offset));
    IndexedPicture picture = indexed_picture(layer, palette, box);
    picture.png.offset = offset;
    if (!save(name + ".png", pictures::encode_png_indexed(picture.png)))
        return false;
    if (!picture.mask)
        return true;
    picture.mask->offset = offset;
    return save(name + "-mask.png", pictures::encode_png_indexed(*picture.mask));
}

bool make_directory(const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        std::fprintf(stderr, "tovdump: %s: the folder cannot be made (%s)\n", directory.c_str(), error.message().c_str());
    return !error;
}

std::string record_stem(const std::string& directory, size_t number, const char* what)
{
    char name[40];
    std::snprintf(name, sizeof name, "%03zu-%s", number, what);
    return (std::filesystem::path(directory) / name).string();
}

// Palette records as swatches; image records alone and, with --composite, the screen after
// each one when every record is drawn over the ones before it.
bool write_pngs(const std::string& directory, const GraphicsPack& pack, const std::vector<ShownPalette>& palettes,
                const Options& options)
{
    if (!make_directory(directory))
        return false;
    const PngStyle style{options.indexed, options.crop};
    ScreenLayer screen;
    for (size_t i = 0; i < pack.records.size(); ++i) {
        const PackRecord& record = pack.records[i];
        const std::string stem = record_stem(directory, i, kind_name(record.kind));
        if (record.kind == RecordKind::palette) {
            if (!save(stem + ".png", pictures::encode_png_rgba(swatch_side, swatch_side, render_palette_swatch(record))))
                return false;
            continue;
        }
        const ScreenLayer layer = decode_record(record);
        if (!write_layer_png(stem, layer, palettes[i].colours, style))
            return false;
        if (!options.composite)
            continue;
        draw_over(screen, layer);
        if (!write_layer_png(record_stem(directory, i, "screen"), screen, palettes[i].colours, style))
            return false;
    }
    return true;
}

// NNNK.mag, K the kind's first letter (n, t or d): a DOS 8.3 name, short enough for a build
// script's picture names (at most 15 bytes), so a PC-98 paint program or tov opens it as written.
// Lower case like the PNGs beside it: DOS, and the machine's DOS, find a name in any case.
std::string record_mag_path(const std::string& directory, size_t number, RecordKind kind)
{
    char name[32];
    std::snprintf(name, sizeof name, "%03zu%c.mag", number, kind_name(kind)[0]);
    return (std::filesystem::path(directory) / name).string();
}

// Image records as MAG pictures, in the palette each is shown in.
bool write_mags(const std::string& directory, const GraphicsPack& pack, const std::vector<ShownPalette>& palettes)
{
    if (!make_directory(directory))
        return false;
    for (size_t i = 0; i < pack.records.size(); ++i) {
        const PackRecord& record = pack.records[i];
        if (record.kind == RecordKind::palette)
            continue;
        const std::string path = record_mag_path(directory, i, record.kind);
        if (!save(path, pictures::encode_mag(record_as_mag(record, palettes[i].colours, pack.title))))
            return false;
    }
    return true;
}

bool write_sheet(const std::string& path, const GraphicsPack& pack, const std::vector<ShownPalette>& palettes)
{
    const SheetFont font = SheetFont::find();
    const ContactSheet sheet = contact_sheet(pack, palettes, font);
    if (!sheet.all_text_shown)
        std::fprintf(stderr, "tovdump: %s\n",
                     font.file().empty() ? "no Japanese font is installed (fonts-ipafont-gothic has one): the sheet "
                                           "shows Japanese text as \"?\""
                                         : ("the sheet's font has no glyph for some characters (" + font.file() +
                                            "): they show as boxes").c_str());
    return save(path, pictures::encode_png_rgba(sheet.width, sheet.height, sheet.rgba));
}

} // namespace

void run(std::span<const std::string> arguments)
{
    Options options = parse_options(arguments);
    const pc98::host::InputFile file =
        pc98::dos::read_input(options.pack.c_str(), max_pack_bytes, "a graphics pack");
    if (!file.error.empty()) {
        std::fprintf(stderr, "tovdump: %s: %s\n", options.pack.c_str(), file.error.c_str());
        pc98::dos::terminate(1);
    }
    PackReadResult read = read_pack(file.bytes);
    if (!read.is_pack) {  // nothing to list or draw: an empty listing would only mislead
        std::fprintf(stderr, "tovdump: %s: offset %u: %s\n", options.pack.c_str(), read.error_offset, read.error.c_str());
        pc98::dos::terminate(1);
    }
    const std::vector<ShownPalette> palettes = palettes_for_records(read.pack, fixed_palette(options, read.pack));
    list_pack(read.pack, palettes);
    bool ok = read.ok;
    if (!read.ok)
        std::fprintf(stderr, "tovdump: %s: offset %u: %s\n", options.pack.c_str(), read.error_offset, read.error.c_str());
    if (options.png_directory && !write_pngs(*options.png_directory, read.pack, palettes, options))
        ok = false;
    if (options.mag_directory && !write_mags(*options.mag_directory, read.pack, palettes))
        ok = false;
    if (options.sheet_file && !write_sheet(*options.sheet_file, read.pack, palettes))
        ok = false;
    pc98::dos::terminate(ok ? 0 : 1);
}

} // namespace tovdump
