#include "tools/picvu/picvu.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/dos.h"
#include "tools/cli/standard_options.h"
#include "pictures/colour_mapping.h"
#include "pictures/decode.h"
#include "tools/picvu/kept_pictures.h"
#include "tools/picvu/picture_file.h"
#include "tools/picvu/screen.h"

namespace picvu {
namespace {

struct Options {
    bool transparent = false;
    int position = -1;  // -1: no -p given
    std::optional<std::string> name;
};

void report(const Options& options, const std::string& text)
{
    std::string where = options.name ? *options.name : std::string();
    if (options.position >= 0)
        where += " (position " + std::to_string(options.position) + ")";
    // Through DOS: the name is Shift-JIS, and the platform shows it readably.
    std::string line = "picvu: " + where + ": " + text + "\n";
    pc98::dos::write_stderr(line.data(), line.size());
}

// The texts a picture file carries (Shift-JIS, shown readably as the name is), after a note:
// " (user "...")".
std::string file_texts(const pictures::Picture& picture)
{
    if (picture.text.empty())
        return {};
    return " (" + picture.text + ")";
}

[[noreturn]] void fail(const Options& options, const std::string& text)
{
    report(options, text);
    pc98::dos::terminate(1);
}

// A command line that cannot be used: one line, and nothing drawn.
[[noreturn]] void refuse(const std::string& problem)
{
    std::fputs(cli::usage_error("picvu", problem).c_str(), stderr);
    pc98::dos::terminate(1);
}

std::optional<int> parse_position(const std::string& digits)
{
    if (digits.empty() || digits.size() > 2)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= 15 ? std::optional<int>(value) : std::nullopt;
}

Options parse_options(std::span<const std::string> arguments)
{
    Options options;
    for (const std::string& argument : arguments) {
        if (argument == "-t") {
            options.transparent = true;
        } else if (argument.starts_with("-p")) {
            std::optional<int> position = parse_position(argument.substr(2));
            if (!position)
                refuse(argument + ": the position must be 0 to 15");
            options.position = *position;
        } else if (argument.starts_with("-") && argument.size() > 1) {
            refuse("unknown option " + argument);
        } else if (options.name) {
            refuse("unexpected argument " + argument);
        } else {
            options.name = argument;
        }
    }
    if (!options.name)
        refuse("no PICTURE given");
    return options;
}

PictureFile read_file(const Options& options)
{
    if (options.name->empty())
        fail(options, "no picture name given");
    PictureFile file = read_picture_file(*options.name);
    if (!file.error.empty())
        fail(options, file.error);
    return file;
}

SharedPicture decode_file(const Options& options, const PictureFile& file)
{
    if (const KeptPicture* kept = file.identity ? find_kept(*file.identity, Stage::decoded) : nullptr) {
        if (!kept->note.empty())
            report(options, kept->note);
        return kept->picture;
    }
    pictures::DecodeResult decoded = pictures::decode_picture(file.bytes);
    if (!decoded)
        fail(options, decoded.error + file_texts(decoded.picture));
    if (!decoded.note.empty())
        report(options, decoded.note);
    auto picture = std::make_shared<const pictures::Picture>(std::move(decoded.picture));
    if (file.identity)
        keep(*file.identity, Stage::decoded, {picture, decoded.note});
    return picture;
}

// The picture in at most 256 colours: a true-colour one quantised, once for a file named again.
SharedPicture in_palette_colours(const Options& options, const PictureFile& file, SharedPicture picture)
{
    if (picture->indexed)
        return picture;
    if (const KeptPicture* kept = file.identity ? find_kept(*file.identity, Stage::quantised) : nullptr)
        return kept->picture;
    std::string error;
    std::optional<pictures::Picture> quantised = pictures::quantise(*picture, error);
    if (!quantised)
        fail(options, error);
    auto shared = std::make_shared<const pictures::Picture>(std::move(*quantised));
    if (file.identity)
        keep(*file.identity, Stage::quantised, {shared, {}});
    return shared;
}

// The picture's pixels inside the screen range [start, start + length), a line at a time:
// put(offset in the range, first pixel of the picture, count).
template <class Put>
void for_each_run(const pictures::Picture& picture, uint32_t start, uint32_t length, Put put)
{
    uint32_t end = start + length;
    constexpr uint32_t width = pictures::screen_width;
    // A placed picture's dots begin at its place: what lies above and left of it is not the
    // picture's, and the screen keeps what it shows there.
    for (uint32_t y = std::max(start / width, uint32_t(picture.top)); y < uint32_t(picture.height) && y * width < end; ++y) {
        uint32_t line = y * width;
        uint32_t from = std::max(start, line + uint32_t(picture.left)), to = std::min(end, line + uint32_t(picture.width));
        if (from < to)
            put(from - start, size_t(y) * picture.width + (from - line), to - from);
    }
}

// Without -t: a cleared screen, the picture's own numbers and palette.
void draw_alone(const pictures::Picture& picture)
{
    enter_256_colour_mode();
    for (size_t i = 0; i < picture.palette.size(); ++i)
        write_palette_entry(uint8_t(i), picture.palette[i]);
    if (picture.reserves_transparent_number)
        write_palette_entry(pictures::transparent_number, pictures::transparent_entry_colour);
    if (picture.width == pictures::screen_width && picture.left == 0 && picture.top == 0) {  // the screen's first lines
        show_top(picture.pixels);
        return;
    }
    update_screen(false, [&](uint32_t start, uint8_t* bytes, uint32_t length) {
        for_each_run(picture, start, length, [&](uint32_t at, size_t pixel, uint32_t count) {
            std::copy_n(&picture.pixels[pixel], count, &bytes[at]);
        });
    });
}

// With -t: the opaque pixels over the screen, in the colours of the screen's palette.
void draw_over(const pictures::Picture& picture)
{
    enter_256_colour_mode();
    std::vector<uint8_t> numbers = pictures::map_to_palette(picture, read_palette());
    update_screen(true, [&](uint32_t start, uint8_t* bytes, uint32_t length) {
        for_each_run(picture, start, length, [&](uint32_t at, size_t pixel, uint32_t count) {
            for (uint32_t i = 0; i < count; ++i)
                if (picture.is_opaque(pixel + i))
                    bytes[at + i] = numbers[pixel + i];
        });
    });
}

} // namespace

void run(std::span<const std::string> arguments)
{
    Options options = parse_options(arguments);
    PictureFile file = read_file(options);
    SharedPicture shared = decode_file(options, file);
    const pictures::Picture& picture = *shared;
    // Nothing of it would be drawn: a run that draws nothing has not drawn the picture.
    if (picture.outside_screen())
        fail(options, "it lies wholly outside the 640 x 480 screen (placed at x " + std::to_string(picture.left) +
                          ", y " + std::to_string(picture.top) + "): nothing of it can be drawn" + file_texts(picture));
    if (picture.clipped())
        report(options, std::to_string(picture.file_width) + " x " + std::to_string(picture.file_height) +
                            " pixels: only the top left 640 x 480 are drawn" + file_texts(picture));
    if (options.transparent)
        draw_over(picture);
    else
        draw_alone(*in_palette_colours(options, file, shared));
    pc98::dos::terminate(0);
}

} // namespace picvu
