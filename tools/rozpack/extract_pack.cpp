#include "tools/rozpack/extract_pack.h"

#include <filesystem>
#include <system_error>

#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/manifest.h"
#include "tools/rozpack/pack_format.h"
#include "tools/rozpack/sample_file_name.h"
#include "tools/rozpack/sound_file.h"

namespace rozpack {
namespace {

// A WAV file cannot hold a rate of 0.
Status check_rates(const std::string& pack_name, const SoundPack& pack)
{
    for (size_t i = 0; i < pack.records.size(); ++i)
        if (pack.records[i].rate == 0)
            return Failure{pack_name + ": record " + std::to_string(i) + " (at byte offset " +
                           std::to_string(pack.records[i].offset) + ") has the rate 0 Hz, which a WAV file cannot hold"};
    return std::nullopt;
}

Status make_directory(const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directory(directory, error);
    if (error || !std::filesystem::is_directory(directory, error))
        return Failure{"cannot make the directory " + directory + (error ? ": " + error.message() : "")};
    return std::nullopt;
}

// Nothing is replaced, and no link is followed: a name taken already refuses the whole run.
Status check_free(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            return Failure{path + " is there already (a file or a link); extract replaces nothing"};
    }
    return std::nullopt;
}

Status write_new_wav(const std::string& path, int rate, std::span<const int8_t> points)
{
    const Result<int> fd = create_new_file(path);
    if (!fd)
        return Failure{fd.error()};
    return write_pcm8_wav(*fd, path, rate, points);
}

} // namespace

Result<SoundPack> read_pack(const std::string& path)
{
    const Result<std::vector<uint8_t>> bytes = read_whole_file(path, max_pack_file_bytes, "a sound pack");
    if (!bytes)
        return Failure{bytes.error()};
    Result<SoundPack> pack = parse_pack(*bytes);
    if (!pack)
        return Failure{path + ": " + pack.error()};
    return pack;
}

std::vector<int8_t> sample_points(const SoundRecord& record)
{
    if (is_adpcm(record.format))
        return decode_adpcm(record.data);
    return std::vector<int8_t>(record.data.begin(), record.data.end());
}

Status extract_pack(const ExtractOptions& options, std::ostream& out)
{
    const Result<SoundPack> pack = read_pack(options.pack);
    if (!pack)
        return Failure{pack.error()};
    if (Status rates = check_rates(options.pack, *pack))
        return rates;

    const auto in_folder = [&](const std::string& name) {
        return (std::filesystem::path(options.directory) / name).string();
    };
    std::vector<std::string> names, paths;
    for (size_t i = 0; i < pack->records.size(); ++i) {
        names.push_back(sample_file_name(i, shown_text(pack->records[i].source_name)));
        paths.push_back(in_folder(names.back()));
        if (is_adpcm(pack->records[i].format))
            paths.push_back(in_folder(with_extension(names.back(), ".adpcm")));
    }
    paths.push_back(in_folder(manifest_name));
    if (Status made = make_directory(options.directory))
        return made;
    if (Status taken = check_free(paths))
        return taken;

    for (size_t i = 0; i < pack->records.size(); ++i) {
        const SoundRecord& record = pack->records[i];
        const std::string path = in_folder(names[i]);
        const std::vector<int8_t> points = sample_points(record);
        if (Status written = write_new_wav(path, record.rate, points))
            return written;
        out << path << ": " << points.size() << " points at " << record.rate << " Hz\n";
        if (is_adpcm(record.format)) {
            const std::string kept = in_folder(with_extension(names[i], ".adpcm"));
            if (Status written = write_new_file(kept, record.data))
                return written;
            out << kept << ": its " << record.data.size() << " ADPCM bytes\n";
        }
    }
    const std::string manifest = write_manifest(*pack, names);
    const std::string manifest_path = in_folder(manifest_name);
    if (Status written = write_new_file(manifest_path, std::span(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size())))
        return written;
    out << manifest_path << ": the manifest (rozpack --manifest " << manifest_path << " OUT.roz makes the pack again)\n";
    return std::nullopt;
}

} // namespace rozpack
