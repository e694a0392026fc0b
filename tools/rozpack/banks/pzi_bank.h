// The PZI bank of the 86 board's eight-voice PCM driver: "PZI0" or "PZI1", 28 header bytes,
// then 128 entries of 18 bytes (start from the end of the table, size, loop start, loop end,
// 4 bytes each, and the rate in Hz, 2 bytes), then the samples: unsigned 8-bit PCM (128 is the
// centre line). An entry of size 0 is empty; a loop start of FFFFFFFF, or one not before the
// loop end, means no loop; a loop end is an offset from the sample's start, at most its size.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "tools/rozpack/banks/bank_table.h"
#include "tools/rozpack/result.h"

namespace rozpack::banks {

constexpr unsigned pzi_entries = 128;
constexpr size_t pzi_table_size = 32 + 18 * pzi_entries;

bool has_pzi_magic(std::span<const uint8_t> head);

// Refused: a cut-short table, an entry past the end of the file, an entry at 0 Hz.
Result<BankTable> read_pzi_table(std::span<const uint8_t> head, uint64_t file_size);

// Each byte less 128.
Pcm8Bytes pzi_pcm8(std::span<const uint8_t> data);

} // namespace rozpack::banks
