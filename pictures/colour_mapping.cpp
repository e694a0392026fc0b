#include "pictures/colour_mapping.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "pictures/quantiser_library.h"

namespace pictures {
namespace {

// A quantiser object, destroyed by the library's own function.
template <class Object>
using Owned = std::unique_ptr<Object, void (*)(Object*)>;

// Speed 1 (slowest) to 10: 5 keeps a full-screen photo well under a tenth of a second.
constexpr int quantiser_speed = 5;
// The quantiser's OpenMP threads cost more than they save on pictures of screen size (their
// start and spinning take several times the work on a busy machine), and one thread gives
// the same palette on every machine.
constexpr int quantiser_threads = 1;

// The picture for the quantiser: opaque pixels as they are, transparent ones all alike.
std::vector<uint8_t> quantiser_rgba(const Picture& picture)
{
    size_t count = size_t(picture.width) * picture.height;
    std::vector<uint8_t> rgba(count * 4, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!picture.is_opaque(i))
            continue;
        rgba[i * 4] = picture.pixels[i * 3];
        rgba[i * 4 + 1] = picture.pixels[i * 3 + 1];
        rgba[i * 4 + 2] = picture.pixels[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

bool has_transparent_pixel(const Picture& picture)
{
    return std::find(picture.opaque.begin(), picture.opaque.end(), 0) != picture.opaque.end();
}

// The quantiser's palette without its transparent entries, numbered from 0, and every
// transparent pixel on transparent_number. An opaque pixel the quantiser put on a transparent
// entry (dithering can) takes the nearest opaque colour.
void reserve_transparent_number(Picture& indexed, const std::vector<uint8_t>& quantised_alpha)
{
    std::array<int, 256> renumbered;
    renumbered.fill(-1);
    std::vector<Rgb> opaque_palette;
    for (size_t i = 0; i < indexed.palette.size(); ++i) {
        if (is_opaque_alpha(quantised_alpha[i])) {
            renumbered[i] = int(opaque_palette.size());
            opaque_palette.push_back(indexed.palette[i]);
        }
    }
    Palette nearest{};
    std::copy(opaque_palette.begin(), opaque_palette.end(), nearest.begin());
    for (size_t i = opaque_palette.size(); i < 256; ++i)
        nearest[i] = opaque_palette.empty() ? Rgb{} : opaque_palette.front();
    for (size_t i = 0; i < indexed.pixels.size(); ++i) {
        if (!indexed.is_opaque(i)) {
            indexed.pixels[i] = transparent_number;
            continue;
        }
        int number = renumbered[indexed.pixels[i]];
        indexed.pixels[i] = number >= 0 ? uint8_t(number) : nearest_entry(nearest, indexed.palette[indexed.pixels[i]]);
    }
    indexed.palette = std::move(opaque_palette);
    indexed.reserves_transparent_number = true;
}

bool keeps_numbers(const Picture& picture, const Palette& screen)
{
    std::array<bool, 256> used{};  // by the pixels that are drawn over the screen
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        if (picture.is_opaque(i))
            used[picture.pixels[i]] = true;
    for (size_t i = 0; i < picture.palette.size(); ++i)
        if (used[i] && picture.palette[i] != screen[i])
            return false;
    return true;
}

} // namespace

uint8_t nearest_entry(const Palette& palette, Rgb colour)
{
    int best = 0;
    int best_distance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int dr = palette[i].red - colour.red, dg = palette[i].green - colour.green, db = palette[i].blue - colour.blue;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return uint8_t(best);
}

std::optional<Picture> quantise(const Picture& true_colour, std::string& error)
{
    const QuantiserLibrary* liq = quantiser_library(error);
    if (!liq)
        return std::nullopt;
    liq->set_thread_count(quantiser_threads);
    bool transparency = has_transparent_pixel(true_colour);
    std::vector<uint8_t> rgba = quantiser_rgba(true_colour);
    Owned<liq_attr> attr(liq->attr_create(), liq->attr_destroy);
    if (!attr) {
        error = "the colour quantiser cannot start";
        return std::nullopt;
    }
    // With transparent pixels at most 255 colours, so that the opaque ones stay below
    // transparent_number whatever the quantiser makes of the transparent ones.
    liq->set_max_colors(attr.get(), transparency ? 255 : 256);
    liq->set_speed(attr.get(), quantiser_speed);
    Owned<liq_image> image(
        liq->image_create_rgba(attr.get(), rgba.data(), true_colour.width, true_colour.height, 0),
        liq->image_destroy);
    liq_result* raw_result = nullptr;
    if (!image || liq->image_quantize(image.get(), attr.get(), &raw_result) != LIQ_OK) {
        error = "the colours cannot be quantised";
        return std::nullopt;
    }
    Owned<liq_result> result(raw_result, liq->result_destroy);

    Picture indexed = true_colour;
    indexed.indexed = true;
    indexed.pixels.assign(size_t(true_colour.width) * true_colour.height, 0);
    if (liq->write_remapped_image(result.get(), image.get(), indexed.pixels.data(), indexed.pixels.size()) !=
        LIQ_OK) {
        error = "the colours cannot be quantised";
        return std::nullopt;
    }
    const liq_palette* palette = liq->get_palette(result.get());
    std::vector<uint8_t> alphas;
    for (unsigned i = 0; i < palette->count; ++i) {
        indexed.palette.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
        alphas.push_back(palette->entries[i].a);
    }
    if (transparency)
        reserve_transparent_number(indexed, alphas);
    return indexed;
}

std::vector<uint8_t> map_to_palette(const Picture& picture, const Palette& screen)
{
    if (picture.indexed) {
        if (keeps_numbers(picture, screen))
            return picture.pixels;
        std::array<uint8_t, 256> to_screen;
        for (int i = 0; i < 256; ++i)
            to_screen[i] = i < int(picture.palette.size()) ? nearest_entry(screen, picture.palette[i]) : uint8_t(i);
        std::vector<uint8_t> numbers(picture.pixels.size());
        for (size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = to_screen[picture.pixels[i]];
        return numbers;
    }
    std::unordered_map<uint32_t, uint8_t> known;  // colours met so far
    std::vector<uint8_t> numbers(size_t(picture.width) * picture.height);
    for (size_t i = 0; i < numbers.size(); ++i) {
        Rgb colour{picture.pixels[i * 3], picture.pixels[i * 3 + 1], picture.pixels[i * 3 + 2]};
        uint32_t key = uint32_t(colour.red) << 16 | colour.green << 8 | colour.blue;
        auto [at, added] = known.try_emplace(key, 0);
        if (added)
            at->second = nearest_entry(screen, colour);
        numbers[i] = at->second;
    }
    return numbers;
}

} // namespace pictures
