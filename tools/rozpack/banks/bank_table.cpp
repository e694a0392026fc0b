#include "tools/rozpack/banks/bank_table.h"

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

} // namespace rozpack::banks
