#include "tools/rozpack/make_pack.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "inspector/sample_keys.h"
#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/input_sound.h"
#include "tools/rozpack/shift_jis.h"
#include "tools/rozpack/sound_file.h"

namespace rozpack {
namespace {

// The fastest rate the sound board plays; a faster input would sound flat on it.
constexpr int highest_board_rate = 44100;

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

// The rate a record gets: the one asked for, else the file's own, brought down to the board's
// fastest.
Result<int> record_rate(const InputSpec& input, int file_rate, std::ostream& notes)
{
    if (input.rate)
        return input.rate;
    if (file_rate > highest_board_rate) {
        notes << "rozpack: " << input.path << ": " << file_rate << " Hz is faster than the sound board plays; resampled to "
              << highest_board_rate << " Hz\n";
        return highest_board_rate;
    }
    if (file_rate < 1)
        return Failure{input.path + ": its rate of " + std::to_string(file_rate) +
                       " Hz does not fit a pack (1 to 65535 Hz); give --rate"};
    return file_rate;
}

// The ADPCM bytes kept beside a sound, when the sound still holds exactly what they decode to.
std::optional<std::vector<uint8_t>> kept_adpcm(const InputSpec& input, const std::vector<int8_t>& pcm)
{
    if (input.kept_adpcm.empty())
        return std::nullopt;
    Result<std::vector<uint8_t>> bytes = read_whole_file(input.kept_adpcm);
    if (!bytes || decode_adpcm(*bytes) != pcm)
        return std::nullopt;
    return std::move(*bytes);
}

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    const auto absolute = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(path), ignored);
    };
    return absolute(a) == absolute(b);
}

bool begins_like_a_pack(const std::string& path)
{
    char magic[3] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(magic, sizeof magic) && magic[0] == 'R' && magic[1] == 'O' && magic[2] == 'Z';
}

// OUT is never one of the files the pack is made from, and only a sound pack is replaced
// unless --force says otherwise.
Status check_output(const MakeOptions& options, const std::vector<std::string>& read_files)
{
    for (const std::string& input : read_files)
        if (same_file(options.output, input))
            return Failure{options.output + " is also one of the files the pack is made from; nothing is replaced"};
    std::error_code error;
    const auto status = std::filesystem::status(options.output, error);
    if (std::filesystem::is_directory(status))
        return Failure{options.output + " is a directory"};
    if (std::filesystem::exists(status) && !options.force && !begins_like_a_pack(options.output))
        return Failure{options.output + " is there already and is not a sound pack; give --force to replace it"};
    return std::nullopt;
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
    const Result<int> rate = record_rate(input, sound->rate(), notes);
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
    if (Status refused = check_output(options, read_files))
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
    };
    std::vector<Made> made;
    for (const InputSpec& input : options.inputs) {
        Result<SoundRecord> record = make_record(input, notes);
        if (!record)
            return Failure{record.error()};
        made.push_back({record->format, record->data.size(), record->rate});
        if (Status failed = write(encode_record_header(*record)))
            return failed;
        if (Status failed = write(record->data))
            return failed;
    }
    if (Status failed = file->commit())
        return failed;

    for (size_t i = 0; i < made.size(); ++i)
        out << i << "  " << format_label(made[i].format) << "  " << made[i].size << " bytes  " << made[i].rate
            << " Hz  " << options.inputs[i].path << "\n";
    out << options.output << ": " << made.size() << (made.size() == 1 ? " sample, " : " samples, ") << pack_size
        << " bytes\n";
    using inspector::keyed_samples;
    if (made.size() > keyed_samples)
        notes << "rozpack: " << options.output << " holds " << made.size() << " samples; melvar's keys reach samples 0 to "
              << keyed_samples - 1 << ", the rest only through the space key\n";
    return std::nullopt;
}

} // namespace rozpack
