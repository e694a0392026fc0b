// What a bank reader makes of a bank's table: the entries that hold a sample, each checked
// against the file's length, so that nothing is read or allocated for an entry the file does
// not hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rozpack/result.h"

namespace rozpack::banks {

enum class BankKind { P86, Pzi, Pps };

// A sample as a pack stores 8-bit PCM: signed points, one byte each (two's complement).
using Pcm8Bytes = std::vector<uint8_t>;

struct BankEntry {
    unsigned number = 0;  // its place in the bank's table, from 0
    int rate = 0;         // Hz: the rate the bank's driver plays it at
    uint64_t offset = 0;  // where its bytes begin in the file
    uint64_t size = 0;    // how many bytes it has (never 0)
    std::string note;     // what a sound pack cannot hold (loop points, a softer volume), or empty
};

struct BankTable {
    BankKind kind = BankKind::P86;
    unsigned capacity = 0;           // the entries the format's table has
    uint64_t extent = 0;             // the file's bytes the table and entries reach: what is read
    std::vector<BankEntry> entries;  // the entries that hold a sample, in table order

    // The next entry that holds a sample, checked: the extent reaches its end.
    void add(BankEntry entry);
};

// Refused when the entry runs past the end of a file of `file_size` bytes.
Status check_inside_file(const BankEntry& entry, uint64_t file_size);

// "P86", "PZI", "PPS".
const char* kind_name(BankKind kind);

// "entry N (bytes A to B)" for messages.
std::string entry_place(const BankEntry& entry);

} // namespace rozpack::banks
