#include "tools/rozpack/manifest.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "tools/rozpack/bank_records.h"
#include "tools/rozpack/sample_file_name.h"
#include "tools/rozpack/shift_jis.h"

namespace rozpack {
namespace {

struct FormatName {
    SampleFormat format;
    const char* name;
};
constexpr FormatName format_names[] = {{SampleFormat::Pcm8, "8bit"},
                                       {SampleFormat::Adpcm, "adpcm"},
                                       {SampleFormat::Pcm8ForcedEms, "8bit-ems"},
                                       {SampleFormat::AdpcmForcedEms, "adpcm-ems"}};

std::string hex_byte(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two hexadecimal digits as the byte they write; none when either is not one.
std::optional<uint8_t> hex_pair(char high, char low)
{
    const int high_digit = hex_digit(high), low_digit = hex_digit(low);
    if (high_digit < 0 || low_digit < 0)
        return std::nullopt;
    return uint8_t(high_digit * 16 + low_digit);
}

// The words of a line: runs of non-blanks, or quoted texts kept with their quotes.
Result<std::vector<std::string_view>> split_words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            return words;
        const size_t start = i;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i)
                if (line[i] == '\\')
                    ++i;
            if (i >= line.size())
                return Failure{"a quoted text has no closing \""};
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
        }
        words.push_back(line.substr(start, i - start));
    }
}

// A word as a text: a quoted one unquoted, a bare one as it stands.
Result<std::string> word_text(std::string_view word)
{
    if (!word.empty() && word[0] == '"')
        return unquote_field(word);
    return std::string(word);
}

Result<int> parse_number(std::string_view word, int lowest, int highest, const char* what)
{
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < lowest || value > highest)
        return Failure{std::string(what) + " \"" + std::string(word) + "\" is not a number from " +
                       std::to_string(lowest) + " to " + std::to_string(highest)};
    return value;
}

Result<SampleFormat> parse_format(std::string_view word)
{
    for (const FormatName& f : format_names)
        if (word == f.name)
            return f.format;
    return Failure{"the format \"" + std::string(word) + "\" is none of 8bit, adpcm, 8bit-ems, adpcm-ems"};
}

Result<std::string> parse_field(std::string_view word, size_t field_size, const char* what)
{
    Result<std::string> text = word_text(word);
    if (!text)
        return Failure{text.error()};
    if (text->size() > field_size)
        return Failure{std::string(what) + " is " + std::to_string(text->size()) + " bytes in Shift-JIS; the field holds " +
                       std::to_string(field_size)};
    return *text;
}

struct ManifestReader {
    std::string folder;
    MakeOptions options;
    bool author_seen = false, reserved_seen = false;

    Status line(const std::vector<std::string_view>& words)
    {
        if (words[0] == "author")
            return author(words);
        if (words[0] == "reserved")
            return reserved(words);
        return sample(words);
    }

    Status author(const std::vector<std::string_view>& words)
    {
        if (words.size() != 2)
            return Failure{"author takes one text: author \"NAME\""};
        if (author_seen)
            return Failure{"author is given twice"};
        author_seen = true;
        Result<std::string> field = parse_field(words[1], author_field_size, "the author");
        if (!field)
            return Failure{field.error()};
        options.author_field = *field;
        return std::nullopt;
    }

    Status reserved(const std::vector<std::string_view>& words)
    {
        if (words.size() != 1 + header_reserved_size || reserved_seen)
            return Failure{"reserved takes five bytes in hexadecimal, once"};
        reserved_seen = true;
        for (size_t i = 0; i < header_reserved_size; ++i) {
            const std::string_view word = words[1 + i];
            const std::optional<uint8_t> byte = word.size() == 2 ? hex_pair(word[0], word[1]) : std::nullopt;
            if (!byte)
                return Failure{"\"" + std::string(word) + "\" is not a byte in hexadecimal"};
            options.header_reserved[i] = *byte;
        }
        return std::nullopt;
    }

    Status sample(const std::vector<std::string_view>& words)
    {
        if (words.size() != 4)
            return Failure{"a sample line is: FILE FORMAT RATE \"SOURCE NAME\""};
        Result<std::string> file = word_text(words[0]);
        if (!file)
            return Failure{file.error()};
        if (file->empty())
            return Failure{"the file name is empty"};
        const Result<SampleFormat> format = parse_format(words[1]);
        if (!format)
            return Failure{format.error()};
        const Result<int> rate = parse_number(words[2], 1, 65535, "the rate");
        if (!rate)
            return Failure{rate.error()};
        Result<std::string> name = parse_field(words[3], source_name_field_size, "the source name");
        if (!name)
            return Failure{name.error()};
        InputSpec input;
        input.path = (std::filesystem::path(folder) / *file).string();
        input.format = *format;
        input.rate = *rate;
        input.source_name = *name;
        if (is_adpcm(*format))
            input.kept_adpcm = with_extension(input.path, ".adpcm");
        options.inputs.push_back(std::move(input));
        return std::nullopt;
    }
};

} // namespace

std::string quote_field(std::string_view bytes)
{
    std::string quoted = "\"";
    for (const ShiftJisCharacter& c : split_shift_jis(bytes)) {
        const bool control = c.utf8.size() == 1 && (uint8_t(c.utf8[0]) < 0x20 || c.utf8[0] == 0x7F);
        if (c.utf8 == "\"" || c.utf8 == "\\")
            quoted += "\\" + c.utf8;
        else if (!c.utf8.empty() && !control)
            quoted += c.utf8;
        else
            for (unsigned char byte : c.bytes)
                quoted += "\\x" + hex_byte(byte);
    }
    return quoted + "\"";
}

Result<std::string> unquote_field(std::string_view quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return Failure{"a text must stand in double quotes"};
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::string bytes, run;  // run: UTF-8 not yet converted
    const auto flush = [&]() -> Status {
        if (run.empty())
            return std::nullopt;
        const Result<std::string> converted = utf8_to_shift_jis(run);
        if (!converted)
            return Failure{"the text " + std::string(quoted) + " cannot be written in Shift-JIS (" + converted.error() + ")"};
        bytes += *converted;
        run.clear();
        return std::nullopt;
    };
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            run += inner[i];
            continue;
        }
        if (Status failed = flush())
            return Failure{failed->message};
        const char next = i + 1 < inner.size() ? inner[i + 1] : '\0';
        const std::optional<uint8_t> escaped =
            next == 'x' && i + 3 < inner.size() ? hex_pair(inner[i + 2], inner[i + 3]) : std::nullopt;
        if (next == '"' || next == '\\') {
            bytes += next;
            ++i;
        } else if (escaped) {
            bytes += char(*escaped);
            i += 3;
        } else {
            return Failure{"the text " + std::string(quoted) + " holds an escape other than \\\", \\\\ and \\xNN"};
        }
    }
    if (Status failed = flush())
        return Failure{failed->message};
    return bytes;
}

std::string write_manifest(const SoundPack& pack, const std::vector<std::string>& files)
{
    std::string text =
        "# rozpack manifest: one line per sample, in pack order: file, format, rate (Hz), source name.\n"
        "# Edit a line or a sound file, then make the pack again:\n"
        "#   rozpack --manifest pack.txt OUT.roz\n"
        "# An ADPCM sample's own bytes (.adpcm) are used while its sound file is unchanged.\n";
    text += "author " + quote_field(pack.author) + "\n";
    if (pack.reserved != HeaderReserved{}) {
        text += "reserved";
        for (uint8_t byte : pack.reserved)
            text += " " + hex_byte(byte);
        text += "\n";
    }
    for (size_t i = 0; i < pack.records.size(); ++i) {
        const SoundRecord& record = pack.records[i];
        if (const std::optional<BankEntryName> entry = bank_entry_of(shown_text(record.source_name)))
            text += "# from entry " + std::to_string(entry->number) + " of the bank " + quote_field(entry->bank) + "\n";
        text += files[i] + " " + format_names[uint8_t(record.format)].name + " " + std::to_string(record.rate) + " " +
                quote_field(record.source_name) + "\n";
    }
    return text;
}

Result<MakeOptions> read_manifest(std::string_view text, const std::string& folder, const std::string& name)
{
    ManifestReader reader{folder, {}};
    size_t line_number = 0;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);  // the byte order mark editors put at the start of UTF-8
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto where = [&](const std::string& message) {
            return Failure{name + ":" + std::to_string(line_number) + ": " + message};
        };
        const Result<std::vector<std::string_view>> words = split_words(line);
        if (!words)
            return where(words.error());
        if (words->empty() || (*words)[0].starts_with("#"))
            continue;
        if (Status failed = reader.line(*words))
            return where(failed->message);
    }
    if (reader.options.inputs.empty())
        return Failure{name + ": the manifest names no sample"};
    return std::move(reader.options);
}

} // namespace rozpack
