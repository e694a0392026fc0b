// The P86 bank of the 86 board's PCM driver: a 16-byte header ("PCM86 DATA", LF, NUL, the
// driver's version byte, the file's size in 3 bytes), then 256 entries of a 3-byte start (from
// the file's beginning) and a 3-byte size, then the samples: signed 8-bit PCM, played at
// 16540 Hz. An entry of size 0 is empty.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "tools/rozpack/banks/bank_table.h"
#include "tools/rozpack/result.h"

namespace rozpack::banks {

constexpr unsigned p86_entries = 256;
constexpr size_t p86_table_size = 16 + 6 * p86_entries;  // where the samples begin
constexpr int p86_rate = 16540;
// Starts and sizes have 3 bytes.
constexpr uint64_t p86_largest_field = 0xFFFFFF;

bool has_p86_magic(std::span<const uint8_t> head);

// The table from the file's first bytes (at least p86_table_size of them, when the file has
// them) and the file's length. Refused: a cut-short table, a size field beyond the file, an
// entry that starts inside the table or runs past the end of the file.
Result<BankTable> read_p86_table(std::span<const uint8_t> head, uint64_t file_size);

// The bytes as they are: P86 samples are already signed 8-bit.
Pcm8Bytes p86_pcm8(std::span<const uint8_t> data);

// A bank holding `samples` (each at most p86_largest_field points, all of them together no
// more than the 3-byte size field allows) as entries 0, 1, ...; an empty one is an empty entry.
Result<std::vector<uint8_t>> encode_p86_header(const std::vector<size_t>& sample_sizes);

} // namespace rozpack::banks
