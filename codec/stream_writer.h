// Appends the encoded stream to the 64 KB output block: code and operand bytes, 16-bit
// operands, the packing of 4-bit operands two to a byte, and the stream's length limit.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/encoder.h"

namespace codec {

constexpr uint32_t output_block_bytes = 0x10000;
constexpr int colour_table_size = 32;

class StreamWriter {
public:
    // `output` holds `limit` + 3 bytes (output_block_bytes for stream_limit): the check after
    // each item lets no stream grow further than that.
    explicit StreamWriter(uint8_t* output, uint32_t limit = stream_limit)
        : output_(output), limit_(limit), capacity_(limit + 3) {}

    void start_stream(const uint8_t (&colour_table)[colour_table_size]);
    void start_band() { nibble_pending_ = false; }
    void put_byte(uint8_t value)
    {
        // The length check after every item keeps the stream within the capacity, so the
        // guard only matters to a caller that writes on after a failed check.
        if (encoded_length_ < capacity_)
            output_[encoded_length_] = value;
        ++encoded_length_;
    }
    // Several bytes with one update of the length (stores through the output pointer would
    // otherwise make the compiler reload the length after each byte).
    template <class... Bytes>
    void put_bytes(Bytes... bytes)
    {
        constexpr uint32_t count = sizeof...(bytes);
        const uint32_t at = encoded_length_;
        uint8_t* out = output_;
        encoded_length_ = at + count;
        uint32_t k = at;
        if (at + count <= capacity_) {
            ((out[k++] = uint8_t(bytes)), ...);
            return;
        }
        auto put = [&](uint8_t byte) {
            if (k < capacity_)
                out[k] = byte;
            ++k;
        };
        (put(uint8_t(bytes)), ...);
    }
    // Stores the `count` low bytes of `bytes` (3 or 4), lowest first, but keeps only the
    // first `kept` of them in the stream: the caller sees to it that later bytes overwrite
    // the rest. Four bytes go in one store. Only where has_room(count) holds.
    void put_bytes_kept(uint32_t bytes, uint32_t count, uint32_t kept)
    {
        uint8_t* out = output_ + encoded_length_;
        if (std::endian::native == std::endian::little && count == 4) {
            std::memcpy(out, &bytes, 4);
        } else {
            for (uint32_t k = 0; k < count; ++k)
                out[k] = uint8_t(bytes >> 8 * k);
        }
        encoded_length_ += kept;
    }
    void put_word(uint16_t value) { put_bytes(value & 0xFF, value >> 8); }
    // The first nibble of two takes a byte of its own right after its code; the second goes
    // into that byte's high half. Chosen by selects, not a branch: in most pictures whether
    // a nibble is the first or the second of its byte follows no pattern.
    void put_nibble(uint8_t value)
    {
        value &= 0x0F;
        const bool second = nibble_pending_;
        const uint32_t at = second ? nibble_slot_ : encoded_length_;
        const uint8_t byte = second ? uint8_t(value << 4 | nibble_value_) : value;
        if (at < capacity_)
            output_[at] = byte;
        nibble_slot_ = at;
        nibble_value_ = value;  // read only while pending, so only a first nibble's counts
        nibble_pending_ = !second;
        encoded_length_ += second ? 0 : 1;
    }
    // Whether `bytes` more bytes keep the stream within its limit: items that take no more
    // together cannot fail their length checks.
    bool has_room(uint32_t bytes) const { return encoded_length_ + bytes <= limit_; }
    // The length check after an item: false once the stream has passed the limit.
    bool end_item() const { return encoded_length_ <= limit_; }
    // band_end (0xFF), then the length check.
    bool end_band()
    {
        put_byte(0xFF);
        return end_item();
    }

    uint32_t encoded_length() const { return encoded_length_; }

private:
    uint8_t* output_;
    uint32_t limit_;
    uint32_t capacity_;
    uint32_t encoded_length_ = 0;
    bool nibble_pending_ = false;
    uint32_t nibble_slot_ = 0;
    uint8_t nibble_value_ = 0;
};

} // namespace codec
