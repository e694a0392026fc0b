#include "tools/rozpack/banks/pzi_bank.h"

#include <cstring>

#include "tools/rozpack/little_endian.h"

namespace rozpack::banks {
namespace {

constexpr uint32_t no_loop = 0xFFFFFFFF;

// The loop the driver plays, in points from the sample's start, when it has one. A loop whose
// end lies past the sample's points reaches into whatever follows the sample: said, so that the
// note is not taken for a loop of the sample's own.
std::string loop_note(uint32_t loop_start, uint32_t loop_end, uint64_t size)
{
    if (loop_start == no_loop || loop_start >= loop_end)
        return {};
    std::string note = "loops from point " + std::to_string(loop_start) + " to " + std::to_string(loop_end);
    if (loop_end > size)
        note += ", past the sample's " + std::to_string(size) + " points";
    return note;
}

} // namespace

bool has_pzi_magic(std::span<const uint8_t> head)
{
    return head.size() >= 4 && (std::memcmp(head.data(), "PZI0", 4) == 0 || std::memcmp(head.data(), "PZI1", 4) == 0);
}

Result<BankTable> read_pzi_table(std::span<const uint8_t> head, uint64_t file_size)
{
    if (head.size() < pzi_table_size)
        return Failure{"the PZI table of " + std::to_string(pzi_table_size) + " bytes is cut short after " +
                       std::to_string(head.size())};
    BankTable table{BankKind::Pzi, pzi_entries, pzi_table_size, {}};
    for (unsigned number = 0; number < pzi_entries; ++number) {
        const size_t field = 32 + 18 * number;
        const uint64_t size = read_le(head, field + 4, 4);
        if (size == 0)
            continue;
        BankEntry entry{number, int(read_le(head, field + 16, 2)), pzi_table_size + uint64_t(read_le(head, field, 4)),
                        size, loop_note(read_le(head, field + 8, 4), read_le(head, field + 12, 4), size)};
        if (Status refused = check_inside_file(entry, file_size))
            return Failure{refused->message};
        if (entry.rate == 0)
            return Failure{entry_place(entry) + " has the rate 0 Hz"};
        table.add(std::move(entry));
    }
    return table;
}

Pcm8Bytes pzi_pcm8(std::span<const uint8_t> data)
{
    Pcm8Bytes points(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        points[i] = uint8_t(data[i] ^ 0x80);  // byte - 128, two's complement
    return points;
}

} // namespace rozpack::banks
