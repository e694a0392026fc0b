// The four voices: starting, silencing, and taking their next samples inside the handlers.
#include <algorithm>

#include "playback/engine.h"
#include "playback/engine_state.h"

namespace playback {

void load_block(Voice& voice, uint32_t block_offset)
{
    voice.block_move.source_offset = block_offset;
    xms::xms_move_through(engine.xms_entry, voice.block_move);  // interrupts off for the call only
}

namespace {

int take_next_sample(int index)
{
    Voice& voice = engine.voices[index];
    const int sample = voice.block[voice.position % block_size];
    ++voice.position;
    if (voice.position % block_size == 0)
        load_block(voice, voice.position);
    if (--voice.remaining == 0) {
        if (engine.looping_voices & (1u << index)) {
            voice.remaining = voice.restart_remaining;
            voice.position = voice.restart_position;
            load_block(voice, voice.restart_position & ~(block_size - 1));
        } else {
            engine.active_voices &= uint8_t(~(1u << index));
        }
    }
    return sample;
}

// The lowest free voice; when all four play, the first non-looping one from the steal cursor.
int choose_voice()
{
    for (int v = 0; v < 4; ++v)
        if (!(engine.active_voices & (1u << v))) {
            engine.steal_cursor = 0;
            return v;
        }
    const int start = engine.steal_cursor;
    engine.steal_cursor = uint8_t((engine.steal_cursor + 1) % 4);
    for (int k = 0; k < 4; ++k) {
        const int v = (start + k) % 4;
        if (!(engine.looping_voices & (1u << v)))
            return v;
    }
    return -1;
}

} // namespace

int8_t mix_next_sample(uint8_t voices)
{
    int sum = 0;
    for (int v = 3; v >= 0; --v)
        if (voices & (1u << v))
            sum += take_next_sample(v);
    return int8_t(std::clamp(sum, -128, 127));
}

void play_sample(uint16_t loop, uint32_t offset, uint32_t length)
{
    // A sample with nothing in it takes no voice: a count of 0 would otherwise play on past it.
    if (length == 0)
        return;
    const int v = choose_voice();
    if (v < 0)
        return;
    if (loop)
        engine.looping_voices |= uint8_t(1u << v);
    else
        engine.looping_voices &= uint8_t(~(1u << v));
    Voice& voice = engine.voices[v];
    voice.remaining = voice.restart_remaining = length;
    voice.position = voice.restart_position = offset;
    load_block(voice, offset & ~(block_size - 1));
    engine.active_voices |= uint8_t(1u << v);
}

void stop_voices(uint16_t mask)
{
    engine.active_voices &= uint8_t(~mask & 15);
}

} // namespace playback
