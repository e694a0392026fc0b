// The keyboard as the firmware presents it to a program: the key-state bitmap kept at
// 0000:052Ah-0539h (byte = key number / 8, bit = key number mod 8; ESC is bit 0 of 052Ah) and the
// queue of typed characters that the DOS key input reads. A stroke presses its key, queues its
// character and releases the key `hold` later. The bitmap's bytes are reported through
// on_key_state_byte as they change; whoever owns memory stores them.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/machine/scheduler/scheduler.h"

namespace pc98 {

struct KeyStroke {
    uint8_t character = 0;
    std::optional<uint8_t> key;  // key number; none for a character no single key types
};

class Keyboard {
public:
    static constexpr uint16_t key_state_address = 0x052A;
    static constexpr int key_state_bytes = 16;
    // How long a stroke holds its key down: long enough for a program that tests the bitmap
    // right after reading the character to see the key still down.
    static constexpr Ticks hold = 50 * ticks_per_millisecond;

    explicit Keyboard(Scheduler& scheduler);

    // At the scheduler's current time. A key struck again while held stays down until the
    // last stroke's hold ends.
    void stroke(const KeyStroke& stroke);
    void press(uint8_t key);
    void release(uint8_t key);

    bool key_down(uint8_t key) const { return (bitmap_[key / 8] >> (key % 8)) & 1; }
    uint8_t key_state_byte(int index) const { return bitmap_[index]; }

    // The queue is not limited: no key of a script is lost while a program is busy.
    bool character_waiting() const { return !characters_.empty(); }
    std::optional<uint8_t> read_character();

    std::function<void(uint16_t address, uint8_t value)> on_key_state_byte;

private:
    static constexpr int key_count = key_state_bytes * 8;
    void set_bit(uint8_t key, bool down);
    void release_due(Ticks now);
    void schedule_next_release();

    Scheduler& scheduler_;
    TimerId release_timer_;
    std::array<uint8_t, key_state_bytes> bitmap_{};
    std::array<Ticks, key_count> release_at_{};  // -1: no release pending
    std::deque<uint8_t> characters_;
};

} // namespace pc98
