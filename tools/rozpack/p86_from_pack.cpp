#include "tools/rozpack/p86_from_pack.h"

#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/banks/p86_bank.h"
#include "tools/rozpack/extract_pack.h"
#include "tools/rozpack/output_file.h"
#include "tools/rozpack/pack_format.h"
#include "tools/rozpack/resample.h"

namespace rozpack {
namespace {

constexpr OutputKind p86_output{"a P86 bank", "the bank", "PCM86 DATA"};

uint64_t points_of(const SoundRecord& record) { return (is_adpcm(record.format) ? 2 : 1) * uint64_t(record.data.size()); }

// Every entry's size, worked out before a point is converted, so that the table is written first.
Result<std::vector<size_t>> entry_sizes(const std::string& pack_name, const SoundPack& pack)
{
    std::vector<size_t> sizes;
    for (size_t i = 0; i < pack.records.size(); ++i) {
        const SoundRecord& record = pack.records[i];
        if (record.rate == 0)
            return Failure{pack_name + ": sample " + std::to_string(i) + " has the rate 0 Hz"};
        const uint64_t size = resampled_length(points_of(record), record.rate, banks::p86_rate);
        if (size > banks::p86_largest_field)
            return Failure{pack_name + ": sample " + std::to_string(i) + " comes to " + std::to_string(size) +
                           " points at " + std::to_string(banks::p86_rate) + " Hz; a P86 entry holds at most " +
                           std::to_string(banks::p86_largest_field)};
        sizes.push_back(size_t(size));
    }
    return sizes;
}

} // namespace

Status write_p86_from_pack(const P86Options& options, std::ostream& out, std::ostream& notes)
{
    const Result<SoundPack> pack = read_pack(options.pack);
    if (!pack)
        return Failure{pack.error()};
    const Result<std::vector<size_t>> sizes = entry_sizes(options.pack, *pack);
    if (!sizes)
        return Failure{sizes.error()};
    const Result<std::vector<uint8_t>> header = banks::encode_p86_header(*sizes);
    if (!header)
        return Failure{options.pack + ": " + header.error()};
    if (Status refused = check_output(options.output, {options.pack}, options.force, p86_output))
        return refused;

    Result<AtomicFile> file = AtomicFile::create(options.output);
    if (!file)
        return Failure{file.error()};
    uint64_t bank_size = header->size();
    if (Status failed = file->write(*header))
        return failed;
    for (size_t i = 0; i < pack->records.size(); ++i) {
        const SoundRecord& record = pack->records[i];
        const Result<std::vector<int8_t>> points = resample_pcm8(sample_points(record), record.rate, banks::p86_rate);
        if (!points)
            return Failure{options.pack + ": sample " + std::to_string(i) + ": " + points.error()};
        if (Status failed = file->write(std::span(reinterpret_cast<const uint8_t*>(points->data()), points->size())))
            return failed;
        bank_size += points->size();
    }
    if (Status failed = file->commit())
        return failed;

    for (size_t i = 0; i < pack->records.size(); ++i) {
        const SoundRecord& record = pack->records[i];
        out << i << "  " << (*sizes)[i] << " points at " << banks::p86_rate << " Hz  from " << record.rate << " Hz  "
            << shown_text(record.source_name) << "\n";
        if ((*sizes)[i] == 0)
            notes << "rozpack: sample " << i << " is empty: its entry stays empty, which reads as no sample\n";
    }
    out << options.output << ": " << pack->records.size() << (pack->records.size() == 1 ? " entry, " : " entries, ")
        << bank_size << " bytes\n";
    return std::nullopt;
}

} // namespace rozpack
