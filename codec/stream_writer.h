// Appends the encoded stream to the 64 KB output block: code and operand bytes, 16-bit
// operands, the packing of 4-bit operands two to a byte, and the stream's length limit.
#pragma once
#include <cstdint>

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
    void put_word(uint16_t value) { put_bytes(value & 0xFF, value >> 8); }
    // The first nibble of two takes a byte of its own right after its code; the second goes
    // into that byte's high half.
    void put_nibble(uint8_t value)
    {
        value &= 0x0F;
        if (!nibble_pending_) {
            nibble_slot_ = encoded_length_;
            nibble_value_ = value;
            nibble_pending_ = true;
            put_byte(value);
            return;
        }
        if (nibble_slot_ < capacity_)
            output_[nibble_slot_] = uint8_t(value << 4 | nibble_value_);
        nibble_pending_ = false;
    }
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
