#include "tools/rozpack/bank_records.h"

#include <cstdio>
#include <filesystem>

#include "tools/rozpack/adpcm_encoder.h"
#include "tools/rozpack/banks/bank_file.h"
#include "tools/rozpack/record_rate.h"
#include "tools/rozpack/resample.h"
#include "tools/rozpack/shift_jis.h"

namespace rozpack {
namespace {

std::string numbered(const std::string& name, unsigned number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "#%02u", number);
    return name + digits;
}

std::string without_extension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

Result<std::string> bank_name_of(const InputSpec& input, unsigned highest)
{
    const std::string base = std::filesystem::path(input.path).filename().string();
    const Result<std::string> name = utf8_to_shift_jis(base);
    if (!name)
        return Failure{input.path + ": the file name cannot be written in Shift-JIS (" + name.error() + ")"};
    if (!bank_sample_name(*name, highest, highest))
        return Failure{input.path + ": the bank's name \"" + base + "\" leaves no room for the entry's number in " +
                       "the 15 bytes of a sample's name; rename the bank (8 bytes or fewer before its extension)"};
    return *name;
}

std::span<const int8_t> as_points(const banks::Pcm8Bytes& pcm)
{
    return {reinterpret_cast<const int8_t*>(pcm.data()), pcm.size()};
}

std::string label_of(const InputSpec& input, const banks::BankEntry& entry)
{
    std::string label = input.path + " entry " + std::to_string(entry.number);
    if (!entry.note.empty())
        label += " (" + entry.note + ")";
    return label;
}

} // namespace

std::optional<std::string> bank_sample_name(const std::string& bank_name, unsigned number, unsigned highest)
{
    for (const std::string& name : {bank_name, without_extension(bank_name)})
        if (numbered(name, highest).size() <= source_name_field_size - 1)
            return numbered(name, number);
    return std::nullopt;
}

std::optional<BankEntryName> bank_entry_of(std::string_view source_name)
{
    const size_t hash = source_name.rfind('#');
    const std::string_view digits = hash == std::string_view::npos ? "" : source_name.substr(hash + 1);
    if (hash == 0 || digits.size() < 2 || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return BankEntryName{std::string(source_name.substr(0, hash)), unsigned(std::stoul(std::string(digits)))};
}

Status make_bank_records(const InputSpec& input, banks::BankKind kind, std::ostream& notes,
                         const std::function<Status(BankRecord&&)>& take)
{
    if (input.source_name)
        return Failure{input.path + ": a manifest's line names one sound, and this is a " + banks::kind_name(kind) +
                       " bank of several; extract the pack made from it instead"};
    const Result<banks::BankFile> bank = banks::read_bank_file(input.path, kind);
    if (!bank)
        return Failure{bank.error()};
    if (bank->table.entries.empty()) {
        notes << "rozpack: " << input.path << ": the " << banks::kind_name(kind) << " bank holds no sample\n";
        return std::nullopt;
    }
    const Result<std::string> bank_name = bank_name_of(input, bank->table.entries.back().number);
    if (!bank_name)
        return Failure{bank_name.error()};

    for (const banks::BankEntry& entry : bank->table.entries) {
        const std::string label = label_of(input, entry);
        const Result<int> rate = record_rate(input.rate, entry.rate, label, notes);
        if (!rate)
            return Failure{rate.error()};
        banks::Pcm8Bytes pcm = bank->pcm8(entry);
        if (*rate != entry.rate) {
            const Result<std::vector<int8_t>> resampled = resample_pcm8(as_points(pcm), entry.rate, *rate);
            if (!resampled)
                return Failure{label + ": " + resampled.error()};
            pcm.assign(resampled->begin(), resampled->end());
        }
        BankRecord made;
        made.record.format = input.format;
        made.record.source_name = *bank_sample_name(*bank_name, entry.number, bank->table.entries.back().number);
        made.record.rate = uint16_t(*rate);
        made.record.data = is_adpcm(input.format) ? encode_adpcm(as_points(pcm)) : std::move(pcm);
        made.label = label;
        if (Status failed = take(std::move(made)))
            return failed;
    }
    return std::nullopt;
}

} // namespace rozpack
