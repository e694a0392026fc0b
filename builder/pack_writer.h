// The graphics pack file: a 40-byte header with "TOV" and the title, the description, then one
// record per command. Every write goes to the end of pack_file; a failed or short write ends
// the run with a message, leaving what was written before on disk.
#pragma once
#include <cstdint>
#include <string_view>

namespace builder {

enum class RecordKind : uint8_t { palette = 0, normal = 1, transparent = 2, difference = 3 };

constexpr uint32_t pack_header_size = 40;
constexpr uint32_t title_bytes = 31;  // of the 32-byte title field; its last byte stays zero

// "TOV", five zero bytes, the first 31 bytes of `title` (up to a zero byte) padded with zeros.
void write_pack_header(std::string_view title);
// The 16-bit `length`, then `length` bytes of name_buffer (the text and its zero).
void write_description(uint16_t length);
// kind, names length, encoded_length, current_rect, the names, then output_block's data.
void write_image_record(RecordKind kind, uint16_t names_length);
// kind 0, names length, palette_first * 3, palette_count * 3, the names, the palette bytes.
void write_palette_record(uint16_t names_length);

} // namespace builder
