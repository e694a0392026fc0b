#include "tools/tovpal/tovpal.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "pictures/png_writer.h"
#include "tools/cli/standard_options.h"
#include "tools/tovpal/options.h"
#include "tools/tovpal/output_folder.h"
#include "tools/tovpal/picture_input.h"
#include "tools/tovpal/picture_quality.h"
#include "tools/tovpal/shared_palette.h"

namespace tovpal {
namespace {

constexpr const char* palette_file = "palette.png";

int fail(const std::string& message)
{
    std::fputs(("tovpal: " + message + "\n").c_str(), stderr);
    return 1;
}

std::string output_name(const std::string& picture)
{
    return std::filesystem::path(picture).stem().string() + ".png";
}

// The kept entries of every --keep, each from its picture's own palette.
std::string kept_entries(const Options& options, std::vector<KeptEntry>& kept)
{
    for (const KeepRange& keep : options.keeps) {
        PictureInput input = read_picture(keep.picture);
        if (!input.error.empty())
            return keep.picture + ": " + input.error;
        if (!input.picture.indexed)
            return "--keep " + keep.picture + ": a true-colour picture has no palette to keep";
        int defined = int(input.picture.palette.size());
        if (keep.last >= defined)
            return "--keep " + std::to_string(keep.first) + "-" + std::to_string(keep.last) + ":" + keep.picture +
                   ": its palette has " + std::to_string(defined) + " entries (0 to " + std::to_string(defined - 1) + ")";
        for (int e = keep.first; e <= keep.last; ++e)
            kept.push_back({e, input.picture.palette[size_t(e)]});
    }
    return "";
}

// Two pictures of one base name, or one named like the palette, would be one file; a
// picture made inside its own folder would replace its source.
std::string name_clash(const Options& options)
{
    std::set<std::string> names{palette_file};
    for (const std::string& picture : options.pictures) {
        std::string name = output_name(picture);
        if (!names.insert(name).second)
            return picture + ": another picture (or the palette) is written as " + options.out + "/" + name;
        std::error_code error;
        if (std::filesystem::equivalent(picture, std::filesystem::path(options.out) / name, error))
            return picture + ": it would be replaced by the picture made from it; choose another --out";
    }
    return "";
}

pictures::IndexedPng indexed_png(int width, int height, std::vector<uint8_t> numbers, const SharedPalette& shared,
                                 const PaletteRequest& request)
{
    pictures::IndexedPng png{width, height, 8, std::move(numbers), shared.colours, {}, false, std::nullopt};
    if (request.transparent) {
        png.alphas.assign(size_t(*request.transparent) + 1, 255);
        png.alphas.back() = 0;
    }
    return png;
}

// 16 x 16 pixels, pixel e on entry e (entries past the palette's end on entry 0).
std::vector<uint8_t> palette_picture(const SharedPalette& shared, const PaletteRequest& request)
{
    std::vector<uint8_t> numbers(256);
    for (int e = 0; e < 256; ++e)
        numbers[size_t(e)] = uint8_t(e < request.colours ? e : 0);
    return pictures::encode_png_indexed(indexed_png(16, 16, numbers, shared, request));
}

std::string quality_text(double psnr)
{
    if (std::isinf(psnr))
        return "exact";
    char text[32];
    std::snprintf(text, sizeof text, "PSNR %.1f dB", psnr);
    return text;
}

std::string colours_text(int count) { return std::to_string(count) + (count == 1 ? " colour" : " colours"); }

int used_colours(const std::vector<uint8_t>& numbers)
{
    std::array<bool, 256> used{};
    for (uint8_t n : numbers)
        used[n] = true;
    int count = 0;
    for (bool u : used)
        count += u;
    return count;
}

} // namespace

int run(const std::vector<std::string>& arguments)
{
    auto parsed = parse_options(arguments);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        std::fputs(cli::usage_error("tovpal", *problem).c_str(), stderr);
        return 1;
    }
    const Options& options = std::get<Options>(parsed);
    if (std::string clash = name_clash(options); !clash.empty())
        return fail(clash);
    PaletteRequest request{options.colours, {}, options.transparent, options.sixteen_levels, options.dither};
    if (std::string problem = kept_entries(options, request.kept); !problem.empty())
        return fail(problem);
    std::vector<pictures::Picture> sources;
    for (const std::string& path : options.pictures) {
        PictureInput input = read_picture(path);
        if (!input.error.empty())
            return fail(path + ": " + input.error + "; nothing is written");
        // As picvu draws it: the part that fits the screen.
        if (input.picture.clipped())
            std::fprintf(stderr, "tovpal: %s: %d x %d is larger than the 640 x 480 screen: its top left %d x %d is kept\n",
                         path.c_str(), input.picture.file_width, input.picture.file_height, input.picture.width,
                         input.picture.height);
        sources.push_back(std::move(input.picture));
    }
    std::string error;
    std::optional<SharedPalette> shared = make_shared_palette(sources, request, error);
    if (!shared)
        return fail(error + "; nothing is written");

    std::vector<OutputFile> files;
    std::vector<std::string> lines;
    for (size_t p = 0; p < sources.size(); ++p) {
        const pictures::Picture& source = sources[p];
        const std::vector<uint8_t>& numbers = shared->numbers[p];
        std::string name = output_name(options.pictures[p]);
        lines.push_back(options.pictures[p] + " -> " + options.out + "/" + name + ": " + std::to_string(source.width) +
                        " x " + std::to_string(source.height) + ", " + colours_text(used_colours(numbers)) + ", " +
                        quality_text(alpha_weighted_psnr(source, numbers, shared->colours, request.transparent)) + "\n");
        files.push_back({name, pictures::encode_png_indexed(indexed_png(source.width, source.height, numbers, *shared, request))});
    }
    files.push_back({palette_file, palette_picture(*shared, request)});
    if (std::string problem = write_into_folder(options.out, files); !problem.empty())
        return fail(problem + "; nothing is written");
    for (const std::string& line : lines)
        std::fputs(line.c_str(), stdout);
    std::printf("%s/%s: the palette, %d colours\n", options.out.c_str(), palette_file, options.colours);
    return 0;
}

} // namespace tovpal
