// The PPS bank of the SSG's PCM driver: 14 entries of 6 bytes (address from the file's
// beginning and size, 2 bytes each; the key, a byte; the volume, a byte), then the samples:
// 4-bit SSG levels, two to a byte, the high nibble first. An entry at address 0 is empty. The
// driver plays an entry at 16000 x ((225 + key) mod 256) / 225 Hz (16000 Hz for key 0), its
// levels lowered by the volume byte. The format has no magic: a bank is told by its table,
// whose lowest address is the table's end.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "tools/rozpack/banks/bank_table.h"
#include "tools/rozpack/result.h"

namespace rozpack::banks {

constexpr unsigned pps_entries = 14;
constexpr size_t pps_table_size = 6 * pps_entries;

// Whether the file's first bytes have the shape of a PPS table.
bool has_pps_shape(std::span<const uint8_t> head);

// Refused: an entry past the end of the file, an entry whose key gives 0 Hz.
Result<BankTable> read_pps_table(std::span<const uint8_t> head, uint64_t file_size);

// Each level L as the SSG sounds it, about 3 dB a step: round(255 x 2^((L - 15) / 2)) - 128, and
// level 0 (silence) -128; two points a byte.
Pcm8Bytes pps_pcm8(std::span<const uint8_t> data);

} // namespace rozpack::banks
