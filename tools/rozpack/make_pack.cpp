#include "tools/rozpack/make_pack.h"

#include <algorithm>
#include <filesystem>

#include "inspector/sample_keys.h"
#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/bank_records.h"
#include "tools/rozpack/banks/bank_file.h"
#include "tools/rozpack/input_sound.h"
#include "tools/rozpack/output_file.h"
#include "tools/rozpack/record_rate.h"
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
                       " bytes long in Shift-JIS; a pack holds names of at most 15 bytes: rename the file, or give "
                       "its sample a shorter name in a manifest (rozpack --manifest)"};
    return *name;
}

Result<std::string> author_field(const MakeOptions& options)
{
    if (options.author_field)
        return *options.author_field;
    const Result<std::string> text = utf8_to_shift_jis(options.author);
    if (!text)
        return Failure{"the author text cannot be written in Shift-JIS (" + text.error() + ")"};
    if (text->size() > author_field_size - 1)
        return Failure{"the author text is " + std::to_string(text->size()) +
                       " bytes in Shift-JIS; a pack holds at most 31"};
    return *text;
}

// The ADPCM bytes kept beside a sound, when the sound still holds exactly what they decode to.
std::optional<std::vector<uint8_t>> kept_adpcm(const InputSpec& input, const std::vector<int8_t>& pcm)
{
    if (input.kept_adpcm.empty())
        return std::nullopt;
    Result<std::vector<uint8_t>> bytes = read_whole_file(input.kept_adpcm, max_pack_file_bytes, "a sample's ADPCM data");
    if (!bytes || decode_adpcm(*bytes) != pcm)
        return std::nullopt;
    return std::move(*bytes);
}

// A driver's bank, told by content; a sound file that happens to have the shape of a PPS table
// stays a sound file.
std::optional<banks::BankKind> bank_kind_of_input(const std::string& path)
{
    const std::optional<banks::BankKind> kind = banks::bank_kind_of(path);
    if (kind == banks::BankKind::Pps && SoundInput::open(path))
        return std::nullopt;
    return kind;
}

const char* format_label(SampleFormat format) { return is_adpcm(format) ? "adpcm" : "8bit"; }

} // namespace

Result<SoundRecord> make_record(const InputSpec& input, std::ostream& notes)
{
    SoundRecord record;
    record.format = input.format;
    if (input.source_name) {
        record.source_name = *input.source_name;
    } else {
        Result<std::string> name = source_name_of(input.path);
        if (!name)
            return Failure{name.error()};
        record.source_name = *name;
    }

    Result<SoundInput> sound = SoundInput::open(input.path);
    if (!sound)
        return Failure{sound.error()};
    const Result<int> rate = record_rate(input.rate, sound->rate(), input.path, notes);
    if (!rate)
        return Failure{rate.error()};
    record.rate = uint16_t(*rate);

    Result<std::vector<int8_t>> pcm = read_pcm8(*sound, *rate);
    if (!pcm)
        return Failure{input.path + ": " + pcm.error()};
    if (!is_adpcm(input.format)) {
        record.data.assign(pcm->begin(), pcm->end());
    } else if (auto kept = kept_adpcm(input, *pcm)) {
        record.data = std::move(*kept);
    } else {
        record.data = encode_adpcm(*pcm);
    }
    if (record.data.size() > UINT32_MAX)
        return Failure{input.path + ": the sample is too long for a pack (over 4 GB)"};
    return record;
}

Status make_pack(const MakeOptions& options, std::ostream& out, std::ostream& notes)
{
    const Result<std::string> author = author_field(options);
    if (!author)
        return Failure{author.error()};
    std::vector<std::string> read_files;
    if (!options.manifest.empty())
        read_files.push_back(options.manifest);
    for (const InputSpec& input : options.inputs) {
        read_files.push_back(input.path);
        if (!input.kept_adpcm.empty())
            read_files.push_back(input.kept_adpcm);
    }
    if (Status refused = check_output(options.output, read_files, options.force, sound_pack_output))
        return refused;

    Result<AtomicFile> file = AtomicFile::create(options.output);
    if (!file)
        return Failure{file.error()};
    size_t pack_size = 0;
    const auto write = [&](const std::vector<uint8_t>& bytes) {
        pack_size += bytes.size();
        return file->write(bytes);
    };
    if (Status failed = write(encode_pack_header(*author, options.header_reserved)))
        return failed;
    struct Made {
        SampleFormat format;
        size_t size;
        uint16_t rate;
        std::string label;
    };
    std::vector<Made> made;
    const auto add = [&](const SoundRecord& record, const std::string& label) -> Status {
        made.push_back({record.format, record.data.size(), record.rate, label});
        if (Status failed = write(encode_record_header(record)))
            return failed;
        return write(record.data);
    };
    for (const InputSpec& input : options.inputs) {
        if (const std::optional<banks::BankKind> kind = bank_kind_of_input(input.path)) {
            const auto take = [&](BankRecord&& bank_record) { return add(bank_record.record, bank_record.label); };
            if (Status failed = make_bank_records(input, *kind, notes, take))
                return failed;
            continue;
        }
        Result<SoundRecord> record = make_record(input, notes);
        if (!record)
            return Failure{record.error()};
        if (Status failed = add(*record, input.path))
            return failed;
    }
    if (Status failed = file->commit())
        return failed;

    for (size_t i = 0; i < made.size(); ++i)
        out << i << "  " << format_label(made[i].format) << "  " << made[i].size << " bytes  " << made[i].rate
            << " Hz  " << made[i].label << "\n";
    out << options.output << ": " << made.size() << (made.size() == 1 ? " sample, " : " samples, ") << pack_size
        << " bytes\n";
    using inspector::keyed_samples;
    if (made.size() > keyed_samples)
        notes << "rozpack: " << options.output << " holds " << made.size() << " samples; melvar's keys reach samples 0 to "
              << keyed_samples - 1 << ", the rest only through the space key\n";
    if (!made.empty()) {
        const auto [slowest, fastest] = std::ranges::minmax(made, {}, &Made::rate);
        if (slowest.rate != fastest.rate)
            notes << "rozpack: " << options.output << " mixes sample rates (" << slowest.rate << " to " << fastest.rate
                  << " Hz): in melvar a key at another rate restarts the engine and silences the voices sounding; "
                     "--rate HZ before the files gives them all one rate\n";
    }
    return std::nullopt;
}

} // namespace rozpack
