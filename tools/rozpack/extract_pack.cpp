#include "tools/rozpack/extract_pack.h"

#include <filesystem>
#include <system_error>

#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/atomic_file.h"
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

} // namespace

std::vector<int8_t> sample_points(const SoundRecord& record)
{
    if (is_adpcm(record.format))
        return decode_adpcm(record.data);
    return std::vector<int8_t>(record.data.begin(), record.data.end());
}

Status extract_pack(const ExtractOptions& options, std::ostream& out)
{
    const Result<std::vector<uint8_t>> bytes = read_whole_file(options.pack);
    if (!bytes)
        return Failure{bytes.error()};
    const Result<SoundPack> pack = parse_pack(*bytes);
    if (!pack)
        return Failure{options.pack + ": " + pack.error()};
    if (Status rates = check_rates(options.pack, *pack))
        return rates;
    if (Status made = make_directory(options.directory))
        return made;

    for (size_t i = 0; i < pack->records.size(); ++i) {
        const SoundRecord& record = pack->records[i];
        const std::string path =
            (std::filesystem::path(options.directory) / sample_file_name(i, record.source_name)).string();
        const std::vector<int8_t> points = sample_points(record);
        if (Status written = write_pcm8_wav(path, record.rate, points))
            return written;
        out << path << ": " << points.size() << " points at " << record.rate << " Hz\n";
    }
    return std::nullopt;
}

} // namespace rozpack
