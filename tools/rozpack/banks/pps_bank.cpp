#include "tools/rozpack/banks/pps_bank.h"

#include <array>
#include <cmath>

#include "tools/rozpack/little_endian.h"

namespace rozpack::banks {
namespace {

constexpr int driver_rate = 16000;
constexpr unsigned driver_key = 225;  // the key at which an entry plays at driver_rate

uint32_t address_of(std::span<const uint8_t> head, unsigned number) { return read_le(head, 6 * number, 2); }

int rate_of_key(uint8_t key) { return int(driver_rate * ((driver_key + key) % 256) / driver_key); }

std::string volume_note(uint8_t volume)
{
    if (volume == 0)
        return {};
    return "the driver plays it " + std::to_string(volume) + (volume == 1 ? " level" : " levels") + " softer";
}

std::array<int8_t, 16> make_level_points()
{
    std::array<int8_t, 16> points{};
    points[0] = -128;
    for (int level = 1; level < 16; ++level)
        points[size_t(level)] = int8_t(std::lround(255 * std::pow(2.0, (level - 15) / 2.0)) - 128);
    return points;
}

} // namespace

bool has_pps_shape(std::span<const uint8_t> head)
{
    if (head.size() < pps_table_size)
        return false;
    uint32_t lowest = 0;
    for (unsigned number = 0; number < pps_entries; ++number) {
        const uint32_t address = address_of(head, number);
        if (address != 0 && (lowest == 0 || address < lowest))
            lowest = address;
    }
    return lowest == pps_table_size;
}

Result<BankTable> read_pps_table(std::span<const uint8_t> head, uint64_t file_size)
{
    if (!has_pps_shape(head))
        return Failure{"not a PPS bank: its table does not end where its first sample begins"};
    BankTable table{BankKind::Pps, pps_entries, pps_table_size, {}};
    for (unsigned number = 0; number < pps_entries; ++number) {
        const size_t field = 6 * number;
        const uint32_t address = address_of(head, number), size = read_le(head, field + 2, 2);
        if (address == 0 || size == 0)
            continue;
        BankEntry entry{number, rate_of_key(head[field + 4]), address, size, volume_note(head[field + 5])};
        if (Status refused = check_inside_file(entry, file_size))
            return Failure{refused->message};
        if (entry.rate == 0)
            return Failure{entry_place(entry) + ": its key byte " + std::to_string(head[field + 4]) +
                           " makes the driver play it at 0 Hz"};
        table.add(std::move(entry));
    }
    return table;
}

Pcm8Bytes pps_pcm8(std::span<const uint8_t> data)
{
    static const std::array<int8_t, 16> level_points = make_level_points();
    Pcm8Bytes points;
    points.reserve(2 * data.size());
    for (uint8_t byte : data) {
        points.push_back(uint8_t(level_points[byte >> 4]));
        points.push_back(uint8_t(level_points[byte & 0x0F]));
    }
    return points;
}

} // namespace rozpack::banks
