// Fuzzes tovpal's command line and its palette over a picture: the first byte gives the length
// of the arguments that follow (separated by zero bytes), the rest is a picture file. Whatever
// the options and the picture, the shared palette keeps what the options say: every number
// inside the palette, kept entries as they were, transparent pixels alone on their entry,
// every entry a pixel is drawn with on 16 levels when asked, kept entries aside.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "pictures/decode.h"
#include "tools/tovpal/options.h"
#include "tools/tovpal/shared_palette.h"

namespace {

std::vector<std::string> arguments_of(std::span<const uint8_t> bytes)
{
    std::vector<std::string> arguments(1);
    for (uint8_t b : bytes) {
        if (b == 0)
            arguments.emplace_back();
        else
            arguments.back() += char(b);
    }
    return arguments;
}

void check(const pictures::Picture& picture, const tovpal::PaletteRequest& request, const tovpal::SharedPalette& shared)
{
    if (shared.colours.size() != size_t(request.colours) || shared.numbers.size() != 1 ||
        shared.numbers[0].size() != size_t(picture.width) * picture.height)
        std::abort();
    std::array<bool, 256> kept_entry{};
    for (const tovpal::KeptEntry& kept : request.kept) {
        if (!(shared.colours[size_t(kept.entry)] == kept.colour))
            std::abort();
        kept_entry[size_t(kept.entry)] = true;
    }
    for (size_t i = 0; i < shared.numbers[0].size(); ++i) {
        int number = shared.numbers[0][i];
        if (number >= request.colours)
            std::abort();
        const pictures::Rgb colour = shared.colours[size_t(number)];
        if (request.sixteen_levels && !kept_entry[size_t(number)] &&
            (colour.red % 17 != 0 || colour.green % 17 != 0 || colour.blue % 17 != 0))
            std::abort();
        if (request.transparent && (number == *request.transparent) != !picture.is_opaque(i))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t argument_bytes = std::min<size_t>(data[0], size - 1);
    auto parsed = tovpal::parse_options(arguments_of({data + 1, argument_bytes}));
    const tovpal::Options* options = std::get_if<tovpal::Options>(&parsed);
    if (options && (options->colours < 2 || options->colours > 256 || options->pictures.empty() || options->out.empty()))
        std::abort();

    pictures::DecodeResult decoded = pictures::decode_picture({data + 1 + argument_bytes, size - 1 - argument_bytes});
    // Small pictures keep a run short; the quantiser's cost grows with the pixels, not the paths.
    if (!decoded || size_t(decoded.picture.width) * decoded.picture.height > 64 * 64)
        return 0;
    tovpal::PaletteRequest request;
    if (options) {
        request = {options->colours, {}, options->transparent, options->sixteen_levels, options->dither};
        // Kept entries from the picture itself, where its palette reaches.
        for (const tovpal::KeepRange& keep : options->keeps)
            for (int e = keep.first; e <= keep.last && size_t(e) < decoded.picture.palette.size(); ++e)
                request.kept.push_back({e, decoded.picture.palette[size_t(e)]});
    }
    std::string error;
    auto shared = tovpal::make_shared_palette({decoded.picture}, request, error);
    if (shared)
        check(decoded.picture, request, *shared);
    return 0;
}
