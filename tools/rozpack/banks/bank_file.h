// A driver's bank on disk, told by content: its table is read first and checked against the
// file's length, then only the bytes its entries reach, so memory stays within the file.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/rozpack/banks/bank_table.h"
#include "tools/rozpack/result.h"

namespace rozpack::banks {

struct BankFile {
    BankTable table;
    // The file's first table.extent bytes; not cleared before they are read, since a bank's
    // bytes are most of what a run costs.
    std::unique_ptr<uint8_t[]> bytes;

    // The entry's sample as 8-bit PCM.
    Pcm8Bytes pcm8(const BankEntry& entry) const;
};

// The kind of bank the file at `path` is, by its first bytes; none for anything else,
// including what is not a plain file. A PPS bank has no magic and is told by its table's shape:
// the caller prefers a sound file that happens to have that shape.
std::optional<BankKind> bank_kind_of(const std::string& path);

// The table, checked, and the bytes of its entries.
Result<BankFile> read_bank_file(const std::string& path, BankKind kind);

// The same from bytes in memory (the fuzz targets and tests).
Result<BankTable> read_table(BankKind kind, std::span<const uint8_t> head, uint64_t file_size);
std::optional<BankKind> bank_kind_of(std::span<const uint8_t> head);

} // namespace rozpack::banks
