#include "tools/tovpal/shared_palette.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <memory>

#include "pictures/colour_mapping.h"
#include "tools/tovpal/pixel_colour.h"

namespace tovpal {
namespace {

using pictures::Picture;
using pictures::Rgb;

struct AttrDeleter { void operator()(liq_attr* p) const { liq_attr_destroy(p); } };
struct HistogramDeleter { void operator()(liq_histogram* p) const { liq_histogram_destroy(p); } };
struct ImageDeleter { void operator()(liq_image* p) const { liq_image_destroy(p); } };
struct ResultDeleter { void operator()(liq_result* p) const { liq_result_destroy(p); } };

// The quantiser's default trade of speed for quality (1 slowest to 10), and one thread: the
// same palette on every machine.
constexpr int quantiser_speed = 4;
constexpr int quantiser_threads = 1;
constexpr Rgb black{0, 0, 0};

uint8_t on_sixteen_levels(uint8_t value) { return uint8_t((value + 8) / 17 * 17); }
Rgb on_sixteen_levels(Rgb c) { return {on_sixteen_levels(c.red), on_sixteen_levels(c.green), on_sixteen_levels(c.blue)}; }

bool is_on_sixteen_levels(Rgb c) { return c.red % 17 == 0 && c.green % 17 == 0 && c.blue % 17 == 0; }

size_t pixel_count(const Picture& picture) { return size_t(picture.width) * picture.height; }

bool is_transparent(const Picture& picture, size_t pixel, const PaletteRequest& request)
{
    return request.transparent && !picture.is_opaque(pixel);
}

// Pictures that already share one palette within the request: every colour number any of them
// draws means one colour in all of them, the kept entries and the levels agree, and the
// transparent entry is no opaque pixel's.
std::optional<SharedPalette> shared_numbers(const std::vector<Picture>& pictures, const PaletteRequest& request)
{
    std::vector<std::optional<Rgb>> used(256), defined(256);
    for (const Picture& picture : pictures) {
        if (!picture.indexed)
            return std::nullopt;
        for (size_t e = 0; e < picture.palette.size() && e < 256; ++e)
            if (!defined[e])
                defined[e] = picture.palette[e];
        for (size_t i = 0; i < pixel_count(picture); ++i) {
            if (is_transparent(picture, i, request))
                continue;
            uint8_t number = picture.pixels[i];
            Rgb colour = pixel_colour(picture, i);
            if (number >= request.colours || (request.transparent && number == *request.transparent))
                return std::nullopt;
            if (used[number] && !(*used[number] == colour))
                return std::nullopt;
            used[number] = colour;
        }
    }
    SharedPalette shared;
    shared.colours.assign(size_t(request.colours), black);
    for (int e = 0; e < request.colours; ++e) {
        const Rgb unused = defined[e] ? *defined[e] : black;
        shared.colours[e] = used[e] ? *used[e] : request.sixteen_levels ? on_sixteen_levels(unused) : unused;
    }
    for (const KeptEntry& kept : request.kept) {
        if (used[kept.entry] && !(*used[kept.entry] == kept.colour))
            return std::nullopt;
        shared.colours[kept.entry] = kept.colour;
    }
    for (int e = 0; e < request.colours; ++e)
        if (used[e] && request.sixteen_levels && !is_on_sixteen_levels(*used[e]))
            return std::nullopt;
    if (request.transparent)
        shared.colours[*request.transparent] = pictures::transparent_entry_colour;
    for (const Picture& picture : pictures) {
        std::vector<uint8_t> numbers = picture.pixels;
        for (size_t i = 0; i < numbers.size(); ++i)
            if (is_transparent(picture, i, request))
                numbers[i] = uint8_t(*request.transparent);
        shared.numbers.push_back(std::move(numbers));
    }
    return shared;
}

// The picture as the quantiser takes it: opaque pixels with their colours, transparent ones
// (with --transparent) all alike and clear.
std::vector<uint8_t> quantiser_rgba(const Picture& picture, const PaletteRequest& request)
{
    std::vector<uint8_t> rgba(pixel_count(picture) * 4, 0);
    for (size_t i = 0; i < pixel_count(picture); ++i) {
        if (is_transparent(picture, i, request))
            continue;
        Rgb c = pixel_colour(picture, i);
        rgba[4 * i] = c.red;
        rgba[4 * i + 1] = c.green;
        rgba[4 * i + 2] = c.blue;
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

// Where each of the quantiser's entries goes in the shared palette: a clear one on the
// transparent entry, each kept colour on its own entry, the rest on the free entries in order.
std::vector<int> place_entries(const liq_palette& found, const PaletteRequest& request, std::vector<Rgb>& colours)
{
    std::vector<int> placed(found.count, -1);
    std::vector<bool> taken(size_t(request.colours), false);
    if (request.transparent)
        taken[*request.transparent] = true;
    for (unsigned i = 0; i < found.count; ++i)
        if (!pictures::is_opaque_alpha(found.entries[i].a) && request.transparent)
            placed[i] = *request.transparent;
    for (const KeptEntry& kept : request.kept) {
        taken[kept.entry] = true;
        colours[kept.entry] = kept.colour;
        for (unsigned i = 0; i < found.count; ++i) {
            const liq_color& c = found.entries[i];
            if (placed[i] < 0 && pictures::is_opaque_alpha(c.a) && Rgb{c.r, c.g, c.b} == kept.colour) {
                placed[i] = kept.entry;
                break;
            }
        }
    }
    int next_free = 0;
    for (unsigned i = 0; i < found.count; ++i) {
        if (placed[i] >= 0)
            continue;
        while (next_free < request.colours && taken[next_free])
            ++next_free;
        if (next_free == request.colours)
            break;
        const liq_color& c = found.entries[i];
        Rgb colour{c.r, c.g, c.b};
        if (request.sixteen_levels)
            colour = on_sixteen_levels(colour);
        colours[next_free] = colour;
        taken[next_free] = true;
        placed[i] = next_free++;
    }
    return placed;
}

// Each entry that repeats an earlier one's colour gives its pixels to it, so that one colour
// has one number in every picture (a diff of two of them draws only what changes).
std::vector<uint8_t> merged_entries(const std::vector<Rgb>& colours, const std::vector<bool>& in_use,
                                    const PaletteRequest& request)
{
    std::vector<uint8_t> target(colours.size());
    for (size_t e = 0; e < colours.size(); ++e) {
        target[e] = uint8_t(e);
        if (request.transparent && int(e) == *request.transparent)
            continue;
        for (size_t earlier = 0; earlier < e; ++earlier) {
            bool transparent = request.transparent && int(earlier) == *request.transparent;
            if (in_use[earlier] && !transparent && colours[earlier] == colours[e]) {
                target[e] = uint8_t(earlier);
                break;
            }
        }
    }
    return target;
}

pictures::Palette opaque_entries(const std::vector<Rgb>& colours, const PaletteRequest& request)
{
    pictures::Palette palette;
    int fallback = request.transparent && *request.transparent == 0 ? 1 : 0;
    for (size_t e = 0; e < 256; ++e) {
        bool usable = e < colours.size() && !(request.transparent && int(e) == *request.transparent);
        palette[e] = colours[usable ? e : size_t(fallback)];
    }
    return palette;
}

} // namespace

std::optional<SharedPalette> make_shared_palette(const std::vector<Picture>& pictures, const PaletteRequest& request,
                                                 std::string& error)
{
    if (auto shared = shared_numbers(pictures, request))
        return shared;
    error = "the colours cannot be quantised";
    omp_set_num_threads(quantiser_threads);
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr)
        return std::nullopt;
    // A clear entry for the transparent pixels when there are any; the entry is reserved anyway.
    bool clear_pixels = request.transparent &&
                        std::ranges::any_of(pictures, [](const Picture& p) { return !p.opaque.empty() &&
                                                            std::ranges::find(p.opaque, 0) != p.opaque.end(); });
    liq_set_max_colors(attr.get(), std::max(2, request.colours - (request.transparent && !clear_pixels ? 1 : 0)));
    liq_set_speed(attr.get(), quantiser_speed);
    if (request.sixteen_levels)
        liq_set_min_posterization(attr.get(), 4);
    std::unique_ptr<liq_histogram, HistogramDeleter> histogram(liq_histogram_create(attr.get()));
    if (!histogram)
        return std::nullopt;
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<std::unique_ptr<liq_image, ImageDeleter>> images;
    for (const Picture& picture : pictures) {
        inputs.push_back(quantiser_rgba(picture, request));
        images.emplace_back(liq_image_create_rgba(attr.get(), inputs.back().data(), picture.width, picture.height, 0));
        if (!images.back() || liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK)
            return std::nullopt;
    }
    for (const KeptEntry& kept : request.kept)
        if (liq_histogram_add_fixed_color(histogram.get(), {kept.colour.red, kept.colour.green, kept.colour.blue, 255}, 0) != LIQ_OK)
            return std::nullopt;
    liq_result* raw_result = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &raw_result) != LIQ_OK)
        return std::nullopt;
    std::unique_ptr<liq_result, ResultDeleter> result(raw_result);
    liq_set_dithering_level(result.get(), request.dither ? 1.0f : 0.0f);

    SharedPalette shared;
    shared.colours.assign(size_t(request.colours), black);
    if (request.transparent)
        shared.colours[*request.transparent] = pictures::transparent_entry_colour;
    std::vector<std::vector<uint8_t>> remapped;
    for (size_t p = 0; p < pictures.size(); ++p) {
        std::vector<uint8_t> numbers(pixel_count(pictures[p]));
        if (liq_write_remapped_image(result.get(), images[p].get(), numbers.data(), numbers.size()) != LIQ_OK)
            return std::nullopt;
        remapped.push_back(std::move(numbers));
    }
    // The palette is known once every picture is remapped.
    const liq_palette& found = *liq_get_palette(result.get());
    std::vector<int> placed = place_entries(found, request, shared.colours);
    pictures::Palette opaque = opaque_entries(shared.colours, request);
    std::vector<bool> in_use(shared.colours.size(), false);
    for (int e : placed)
        if (e >= 0)
            in_use[size_t(e)] = true;
    for (const KeptEntry& kept : request.kept)
        in_use[size_t(kept.entry)] = true;
    std::vector<uint8_t> merged = merged_entries(shared.colours, in_use, request);
    for (size_t p = 0; p < pictures.size(); ++p) {
        std::vector<uint8_t>& numbers = remapped[p];
        for (size_t i = 0; i < numbers.size(); ++i) {
            int entry = placed[numbers[i]];
            if (is_transparent(pictures[p], i, request))
                entry = *request.transparent;
            else if (entry < 0 || (request.transparent && entry == *request.transparent))
                entry = pictures::nearest_entry(opaque, pixel_colour(pictures[p], i));
            numbers[i] = merged[size_t(entry)];
        }
        shared.numbers.push_back(std::move(numbers));
    }
    error.clear();
    return shared;
}

} // namespace tovpal
