#include "tools/rozpack/banks/bank_table.h"

#include <algorithm>

namespace rozpack::banks {

const char* kind_name(BankKind kind)
{
    switch (kind) {
    case BankKind::P86: return "P86";
    case BankKind::Pzi: return "PZI";
    case BankKind::Pps: return "PPS";
    }
    return "?";
}

std::string entry_place(const BankEntry& entry)
{
    return "entry " + std::to_string(entry.number) + " (bytes " + std::to_string(entry.offset) + " to " +
           std::to_string(entry.offset + entry.size) + ")";
}

void BankTable::add(BankEntry entry)
{
    extent = std::max(extent, entry.offset + entry.size);
    entries.push_back(std::move(entry));
}

Status check_inside_file(const BankEntry& entry, uint64_t file_size)
{
    if (entry.offset + entry.size > file_size)
        return Failure{entry_place(entry) + " runs past the end of the file, at byte " + std::to_string(file_size)};
    return std::nullopt;
}

} // namespace rozpack::banks
