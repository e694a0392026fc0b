/*
 * Keeps the key-state bitmap and the queue of typed characters. A stroke presses its key, notes
 * when the key is to come up and queues its character. One scheduler timer serves all held keys:
 * it is set to the earliest noted release and set again after each round. Bitmap changes go
 * through set_bit, which reports the changed byte.
 */
#include "platform/machine/keyboard/keyboard.h"

namespace pc98 {

Keyboard::Keyboard(Scheduler& scheduler) : scheduler_(scheduler) {
    release_at_.fill(-1);
    release_timer_ = scheduler_.add_timer([this](Ticks due, uint32_t) { release_due(due); });
}

void Keyboard::stroke(const KeyStroke& stroke) {
    if (stroke.key && *stroke.key < key_count) {
        press(*stroke.key);
        release_at_[*stroke.key] = scheduler_.now() + hold;
        schedule_next_release();
    }
    characters_.push_back(stroke.character);
}

void Keyboard::press(uint8_t key) { set_bit(key, true); }

void Keyboard::release(uint8_t key) {
    if (key >= key_count) return;
    // The timer stays as it is: if it then fires with nothing due, release_due just sets it afresh
    // or cancels it.
    release_at_[key] = -1;
    set_bit(key, false);
}

std::optional<uint8_t> Keyboard::read_character() {
    if (characters_.empty()) return std::nullopt;
    uint8_t c = characters_.front();
    characters_.pop_front();
    return c;
}

void Keyboard::set_bit(uint8_t key, bool down) {
    // The range test comes first because key_down indexes the bitmap unchecked. A key already in
    // the wanted state causes no report.
    if (key >= key_count || key_down(key) == down) return;
    uint8_t& byte = bitmap_[key / 8];
    // Key 1Ch is byte 3, bit 4, reported at 052Dh.
    byte = uint8_t(down ? byte | (1u << (key % 8)) : byte & ~(1u << (key % 8)));
    if (on_key_state_byte) on_key_state_byte(uint16_t(key_state_address + key / 8), byte);
}

void Keyboard::release_due(Ticks now) {
    for (int key = 0; key < key_count; ++key)
        if (release_at_[key] >= 0 && release_at_[key] <= now) release(uint8_t(key));
    schedule_next_release();
}

void Keyboard::schedule_next_release() {
    Ticks next = -1;
    for (Ticks t : release_at_)
        if (t >= 0 && (next < 0 || t < next)) next = t;
    if (next < 0)
        scheduler_.cancel(release_timer_);
    else if (!scheduler_.armed(release_timer_) || scheduler_.due(release_timer_) != next)
        scheduler_.schedule(release_timer_, next);
}

} // namespace pc98
