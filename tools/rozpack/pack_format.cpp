#include "tools/rozpack/pack_format.h"

#include <algorithm>
#include <cstring>

#include "tools/rozpack/little_endian.h"

namespace rozpack {
namespace {

void append_text_field(std::vector<uint8_t>& out, const std::string& text, size_t field_size)
{
    const size_t length = std::min(text.size(), field_size);
    out.insert(out.end(), text.begin(), text.begin() + length);
    out.insert(out.end(), field_size - length, 0);
}

// A text field, its trailing zeros dropped.
std::string read_text_field(std::span<const uint8_t> bytes, size_t offset, size_t field_size)
{
    const auto field = bytes.subspan(offset, field_size);
    size_t length = field.size();
    while (length > 0 && field[length - 1] == 0)
        --length;
    return std::string(field.begin(), field.begin() + length);
}

Failure failure_at(size_t offset, const std::string& what)
{
    return Failure{"malformed pack at byte offset " + std::to_string(offset) + ": " + what};
}

} // namespace

std::string shown_text(const std::string& field) { return field.substr(0, field.find('\0')); }

std::vector<uint8_t> encode_pack_header(const std::string& author, const HeaderReserved& reserved)
{
    std::vector<uint8_t> header;
    header.reserve(pack_header_size);
    header.insert(header.end(), {'R', 'O', 'Z'});
    header.insert(header.end(), reserved.begin(), reserved.end());
    append_text_field(header, author, author_field_size);
    return header;
}

std::vector<uint8_t> encode_record_header(const SoundRecord& record)
{
    std::vector<uint8_t> header = {uint8_t(record.format)};
    append_text_field(header, record.source_name, source_name_field_size);
    append_le(header, record.rate, 2);
    append_le(header, uint32_t(record.data.size()), 4);
    return header;
}

Result<SoundPack> parse_pack(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "ROZ", 3) != 0)
        return failure_at(0, "not a sound pack (the file does not begin with \"ROZ\")");
    if (bytes.size() < pack_header_size)
        return failure_at(bytes.size(), "the 40-byte pack header is cut short");

    SoundPack pack;
    std::copy_n(bytes.begin() + 3, header_reserved_size, pack.reserved.begin());
    pack.author = read_text_field(bytes, 8, author_field_size);
    size_t offset = pack_header_size;
    while (offset < bytes.size()) {
        const size_t index = pack.records.size();
        const std::string record_name = "record " + std::to_string(index) + " (at " +
                                        std::to_string(offset) + ")";
        if (bytes[offset] > 3)
            return failure_at(offset, record_name + " has the unsupported format " +
                                          std::to_string(bytes[offset]));
        if (bytes.size() - offset < record_header_size)
            return failure_at(bytes.size(), record_name + ": the 23-byte record header is cut short");
        SoundRecord record;
        record.offset = offset;
        record.format = SampleFormat(bytes[offset]);
        record.source_name = read_text_field(bytes, offset + 1, source_name_field_size);
        record.rate = uint16_t(read_le(bytes, offset + 17, 2));
        const uint32_t size = read_le(bytes, offset + 19, 4);
        const size_t data_offset = offset + record_header_size;
        if (bytes.size() - data_offset < size)
            return failure_at(bytes.size(), record_name + ": its data of " + std::to_string(size) +
                                                " bytes is cut short after " +
                                                std::to_string(bytes.size() - data_offset));
        record.data.assign(bytes.begin() + data_offset, bytes.begin() + data_offset + size);
        pack.records.push_back(std::move(record));
        offset = data_offset + size;
    }
    return pack;
}

} // namespace rozpack
