// The sound pack file: a 40-byte header ("ROZ", 5 unused bytes, 32-byte author), then records of
// format, 16-byte source name, rate, size and data, back to back up to the end of the file.
// All numbers little-endian.
#pragma once
#include <cstddef>
#include <array>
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

// Files read whole are refused past these sizes before they are read. A pack: four times what
// the machine's largest extended memory (64 MB) can play. A manifest: 256 lines of names.
constexpr uint64_t max_pack_file_bytes = 256u << 20;
constexpr uint64_t max_manifest_bytes = 1u << 20;
// A sound file, read as it goes: a sample of a pack is at most what a pack holds.
constexpr uint64_t max_sound_file_bytes = 1u << 30;

enum class SampleFormat : uint8_t { Pcm8 = 0, Adpcm = 1, Pcm8ForcedEms = 2, AdpcmForcedEms = 3 };

// Bit 0 tells the data kind; bit 1 is only a mark.
constexpr bool is_adpcm(SampleFormat format) { return (uint8_t(format) & 1) != 0; }

// A text field's bytes with its trailing zeros dropped; what a player shows ends at the first zero.
std::string shown_text(const std::string& field);

constexpr size_t header_reserved_size = 5;
using HeaderReserved = std::array<uint8_t, header_reserved_size>;

struct SoundRecord {
    SampleFormat format = SampleFormat::Pcm8;
    std::string source_name;  // the field's bytes, trailing zeros dropped
    uint16_t rate = 0;
    std::vector<uint8_t> data;
    size_t offset = 0;  // where the record starts in the file (for messages)
};

struct SoundPack {
    HeaderReserved reserved{};  // header bytes 3 to 7, which readers ignore
    std::string author;  // the field's bytes, trailing zeros dropped
    std::vector<SoundRecord> records;
};

// The 40 header bytes; the author (Shift-JIS, at most 32 bytes) is zero-padded.
std::vector<uint8_t> encode_pack_header(const std::string& author, const HeaderReserved& reserved = {});
// A record's 23 header bytes, which its data follows; the name (at most 16 bytes) is zero-padded.
std::vector<uint8_t> encode_record_header(const SoundRecord& record);

// Reads a whole pack; a bad magic, an unsupported format or a cut-short header or data is
// reported with its byte offset.
Result<SoundPack> parse_pack(std::span<const uint8_t> bytes);

} // namespace rozpack
