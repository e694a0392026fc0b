#include "tools/rozpack/banks/p86_bank.h"

#include <cstring>

#include "tools/rozpack/little_endian.h"

namespace rozpack::banks {
namespace {

constexpr char p86_magic[] = "PCM86 DATA\n";  // with its NUL: 12 bytes
constexpr uint8_t driver_version = 0x11;
constexpr size_t size_field = 13;

Status check_entry(const BankEntry& entry, uint64_t file_size)
{
    if (entry.offset < p86_table_size)
        return Failure{entry_place(entry) + " starts inside the bank's table, which ends at byte " +
                       std::to_string(p86_table_size)};
    return check_inside_file(entry, file_size);
}

} // namespace

bool has_p86_magic(std::span<const uint8_t> head)
{
    return head.size() >= 10 && std::memcmp(head.data(), p86_magic, 10) == 0;
}

Result<BankTable> read_p86_table(std::span<const uint8_t> head, uint64_t file_size)
{
    if (head.size() < p86_table_size)
        return Failure{"the P86 table of " + std::to_string(p86_table_size) + " bytes is cut short after " +
                       std::to_string(head.size())};
    const uint64_t stated_size = read_le(head, size_field, 3);
    if (stated_size > file_size)
        return Failure{"the P86 header gives the bank's size as " + std::to_string(stated_size) +
                       " bytes; the file holds " + std::to_string(file_size) + ": it is cut short"};
    BankTable table{BankKind::P86, p86_entries, p86_table_size, {}};
    for (unsigned number = 0; number < p86_entries; ++number) {
        const size_t field = 16 + 6 * number;
        BankEntry entry{number, p86_rate, read_le(head, field, 3), read_le(head, field + 3, 3), {}};
        if (entry.size == 0)
            continue;
        if (Status refused = check_entry(entry, file_size))
            return Failure{refused->message};
        table.add(std::move(entry));
    }
    return table;
}

Pcm8Bytes p86_pcm8(std::span<const uint8_t> data) { return Pcm8Bytes(data.begin(), data.end()); }

Result<std::vector<uint8_t>> encode_p86_header(const std::vector<size_t>& sample_sizes)
{
    if (sample_sizes.size() > p86_entries)
        return Failure{"a P86 bank holds " + std::to_string(p86_entries) + " samples, not " +
                       std::to_string(sample_sizes.size())};
    uint64_t end = p86_table_size;
    for (size_t size : sample_sizes)
        end += size;
    if (end > p86_largest_field)
        return Failure{"the samples come to a bank of " + std::to_string(end) + " bytes; a P86 bank holds at most " +
                       std::to_string(p86_largest_field)};
    std::vector<uint8_t> header(p86_magic, p86_magic + sizeof p86_magic);
    header.push_back(driver_version);
    append_le(header, uint32_t(end), 3);
    uint64_t start = p86_table_size;
    for (unsigned number = 0; number < p86_entries; ++number) {
        const size_t size = number < sample_sizes.size() ? sample_sizes[number] : 0;
        append_le(header, size ? uint32_t(start) : 0, 3);
        append_le(header, uint32_t(size), 3);
        start += size;
    }
    return header;
}

} // namespace rozpack::banks
