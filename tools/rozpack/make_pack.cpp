#include "tools/rozpack/make_pack.h"

#include <filesystem>

#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/pcm8.h"
#include "tools/rozpack/resample.h"
#include "tools/rozpack/shift_jis.h"
#include "tools/rozpack/sound_file.h"

namespace rozpack {
namespace {

Result<std::string> source_name_of(const std::string& path)
{
    const std::string base = std::filesystem::path(path).filename().string();
    const Result<std::string> name = utf8_to_shift_jis(base);
    if (!name)
        return Failure{path + ": the file name cannot be written in Shift-JIS (" + name.error() + ")"};
    if (name->size() > source_name_field_size - 1)
        return Failure{path + ": the file name \"" + base + "\" is " + std::to_string(name->size()) +
                       " bytes long; a pack holds names of at most 15 bytes"};
    return *name;
}

Result<std::string> author_field(const std::string& author)
{
    const Result<std::string> text = utf8_to_shift_jis(author);
    if (!text)
        return Failure{"the author text cannot be written in Shift-JIS (" + text.error() + ")"};
    if (text->size() > author_field_size - 1)
        return Failure{"the author text is " + std::to_string(text->size()) +
                       " bytes in Shift-JIS; a pack holds at most 31"};
    return *text;
}

const char* format_label(SampleFormat format) { return is_adpcm(format) ? "adpcm" : "8bit"; }

} // namespace

Result<SoundRecord> make_record(const InputSpec& input)
{
    SoundRecord record;
    Result<std::string> name = source_name_of(input.path);
    if (!name)
        return Failure{name.error()};
    record.source_name = *name;

    Result<MonoSound> sound = read_sound(input.path);
    if (!sound)
        return Failure{sound.error()};
    const int rate = input.rate ? input.rate : sound->rate;
    if (rate < 1 || rate > 65535)
        return Failure{input.path + ": its rate of " + std::to_string(rate) +
                       " Hz does not fit a pack (1 to 65535 Hz); give --rate"};
    record.rate = uint16_t(rate);

    Result<std::vector<double>> samples = resample(sound->samples, sound->rate, rate);
    if (!samples)
        return Failure{input.path + ": " + samples.error()};
    const std::vector<int8_t> pcm = to_pcm8(*samples);
    if (input.adpcm) {
        record.format = SampleFormat::Adpcm;
        record.data = encode_adpcm(pcm);
    } else {
        record.format = SampleFormat::Pcm8;
        record.data.assign(pcm.begin(), pcm.end());
    }
    if (record.data.size() > UINT32_MAX)
        return Failure{input.path + ": the sample is too long for a pack (over 4 GB)"};
    return record;
}

Result<std::vector<SoundRecord>> make_records(const MakeOptions& options)
{
    std::vector<SoundRecord> records;
    for (const InputSpec& input : options.inputs) {
        Result<SoundRecord> record = make_record(input);
        if (!record)
            return Failure{record.error()};
        records.push_back(std::move(*record));
    }
    return records;
}

Status make_pack(const MakeOptions& options, std::ostream& out)
{
    const Result<std::string> author = author_field(options.author);
    if (!author)
        return Failure{author.error()};
    const Result<std::vector<SoundRecord>> records = make_records(options);
    if (!records)
        return Failure{records.error()};
    std::vector<uint8_t> pack = encode_pack_header(*author);
    for (const SoundRecord& record : *records)
        append_record(pack, record);
    if (Status written = write_file_atomically(options.output, pack))
        return written;

    for (size_t i = 0; i < records->size(); ++i) {
        const SoundRecord& record = (*records)[i];
        out << i << "  " << format_label(record.format) << "  " << record.data.size() << " bytes  "
            << record.rate << " Hz  " << options.inputs[i].path << "\n";
    }
    out << options.output << ": " << records->size() << " samples, " << pack.size() << " bytes\n";
    return std::nullopt;
}

} // namespace rozpack
