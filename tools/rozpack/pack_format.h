// The sound pack file: a 40-byte header ("ROZ", 5 unused bytes, 32-byte author), then records of
// format, 16-byte source name, rate, size and data, back to back up to the end of the file.
// All numbers little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/rozpack/result.h"

namespace rozpack {

constexpr size_t pack_header_size = 40;
constexpr size_t author_field_size = 32;
constexpr size_t record_header_size = 23;
constexpr size_t source_name_field_size = 16;

enum class SampleFormat : uint8_t { Pcm8 = 0, Adpcm = 1, Pcm8ForcedEms = 2, AdpcmForcedEms = 3 };

// Bit 0 tells the data kind; bit 1 is only a mark.
constexpr bool is_adpcm(SampleFormat format) { return (uint8_t(format) & 1) != 0; }

struct SoundRecord {
    SampleFormat format = SampleFormat::Pcm8;
    std::string source_name;  // the field's bytes up to its first zero (all 16 if none)
    uint16_t rate = 0;
    std::vector<uint8_t> data;
    size_t offset = 0;  // where the record starts in the file (for messages)
};

struct SoundPack {
    std::string author;  // the field's bytes up to its first zero (all 32 if none)
    std::vector<SoundRecord> records;
};

// The 40 header bytes; the author (Shift-JIS, at most 31 bytes) is zero-padded.
std::vector<uint8_t> encode_pack_header(const std::string& author);
// One record: 23 header bytes then the data; the name (at most 15 bytes) is zero-padded.
void append_record(std::vector<uint8_t>& pack, const SoundRecord& record);

// Reads a whole pack; a bad magic, an unsupported format or a cut-short header or data is
// reported with its byte offset.
Result<SoundPack> parse_pack(std::span<const uint8_t> bytes);

} // namespace rozpack
