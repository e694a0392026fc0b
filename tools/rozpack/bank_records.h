// A driver's bank as an input of a pack: each entry that holds a sample becomes one record,
// named BANKNAME#NN after the bank's file and the entry's number, at the rate the driver plays
// it (or the one asked for), in the format asked for.
#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/rozpack/banks/bank_table.h"
#include "tools/rozpack/command_line.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack {

struct BankRecord {
    SoundRecord record;
    std::string label;  // for rozpack's line: the bank, the entry, what the pack cannot hold
};

// The source name of entry `number` of the bank `bank_name` (Shift-JIS), whose highest
// numbered sample is `highest`: "NAME#NN", the number with two digits at least. When the
// highest number would not fit the 15 bytes of a name, every entry of the bank leaves out the
// name's extension; when even that does not fit, there is no name.
std::optional<std::string> bank_sample_name(const std::string& bank_name, unsigned number, unsigned highest);

struct BankEntryName {
    std::string bank;  // the bank's name as the sample's name gives it
    unsigned number;
};
// The bank and entry a sample's name (trailing zeros dropped) says it came from, when it has
// the shape bank_sample_name() gives.
std::optional<BankEntryName> bank_entry_of(std::string_view source_name);

// Each record goes to `take` as soon as it is made, so only one entry's points are held.
Status make_bank_records(const InputSpec& input, banks::BankKind kind, std::ostream& notes,
                         const std::function<Status(BankRecord&&)>& take);

} // namespace rozpack
