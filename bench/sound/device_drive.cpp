#include "device_drive.h"

#include <cmath>
#include <memory>

#include "platform/host/audio/mixer.h"
#include "platform/machine/pcm86/pcm86.h"
#include "platform/machine/sound_chip/sound_chip.h"
#include "platform/machine/speaker/speaker.h"

namespace pc98::bench {
namespace {

class CaptureSink : public AudioSink {
public:
    explicit CaptureSink(std::vector<int16_t>& into) : into_(into) {}
    void write(const int16_t* lr, size_t frames) override { into_.insert(into_.end(), lr, lr + 2 * frames); }

private:
    std::vector<int16_t>& into_;
};

Ticks time_of_count(uint64_t counts) { return Ticks(counts) * (ticks_per_second / timer_clock_hz); }

} // namespace

const std::array<uint16_t, 256> ssg_level_table{
    0x8C0F, 0x7C0F, 0x7C0F, 0x6C0F, 0x5C0F, 0x4C0F, 0x3C0F, 0x2C0F, 0x1C0F, 0x0C0F, 0x0C0F, 0x7B0F, 0x7B0F, 0x6B0F, 0x5B0F, 0x4B0F,
    0x3B0F, 0x2B0F, 0x1B0F, 0x0B0F, 0x6A0F, 0x5A0F, 0x4A0F, 0x3A0F, 0x1A0F, 0x0A0F, 0x590F, 0x490F, 0x390F, 0x190F, 0x090F, 0x380F,
    0x180F, 0x080F, 0x370F, 0x170F, 0x070F, 0x060F, 0x050F, 0x040F, 0x030F, 0x020F, 0x010F, 0x000F, 0x790E, 0x690E, 0x590E, 0x490E,
    0x390E, 0x290E, 0x190E, 0x090E, 0x380E, 0x180E, 0x080E, 0x370E, 0x170E, 0x070E, 0x060E, 0x050E, 0x040E, 0x030E, 0x020E, 0x010E,
    0x000E, 0x590D, 0x490D, 0x390D, 0x290D, 0x190D, 0x090D, 0x380D, 0x180D, 0x080D, 0x370D, 0x170D, 0x070D, 0x060D, 0x050D, 0x040D,
    0x030D, 0x020D, 0x010D, 0x000D, 0x080C, 0x080C, 0x070C, 0x070C, 0x060C, 0x050C, 0x040C, 0x030C, 0x020C, 0x010C, 0x000C, 0x070B,
    0x070B, 0x070B, 0x060B, 0x050B, 0x040B, 0x030B, 0x020B, 0x010B, 0x000B, 0x060A, 0x050A, 0x040A, 0x030A, 0x010A, 0x000A, 0x0509,
    0x0409, 0x0309, 0x0109, 0x0009, 0x0308, 0x0108, 0x0008, 0x0307, 0x0107, 0x0007, 0x0006, 0x0005, 0x0004, 0x0003, 0x0002, 0x0001,
    0xFF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F,
    0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xEF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F,
    0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xDF0F, 0xCF0F, 0xCF0F, 0xCF0F, 0xCF0F, 0xCF0F, 0xCF0F, 0xCF0F,
    0xCF0F, 0xCF0F, 0xCF0F, 0xCF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xBF0F, 0xAF0F, 0xAF0F,
    0xAF0F, 0xAF0F, 0xAF0F, 0xAF0F, 0x9F0F, 0x9F0F, 0x9F0F, 0x9F0F, 0x9F0F, 0x8F0F, 0x8F0F, 0x8F0F, 0x7F0F, 0x7F0F, 0x7F0F, 0x6F0F,
    0x5F0F, 0x4F0F, 0x3F0F, 0x2F0F, 0x1F0F, 0x0F0F, 0xAE0F, 0xAE0F, 0xAE0F, 0xAE0F, 0x9E0F, 0x9E0F, 0x9E0F, 0x9E0F, 0x8E0F, 0x8E0F,
    0x8E0F, 0x7E0F, 0x7E0F, 0x7E0F, 0x6E0F, 0x5E0F, 0x4E0F, 0x3E0F, 0x2E0F, 0x1E0F, 0x0E0F, 0x0E0F, 0x0E0F, 0x0E0F, 0x9D0F, 0x9D0F,
    0x9D0F, 0x8D0F, 0x8D0F, 0x8D0F, 0x7D0F, 0x7D0F, 0x7D0F, 0x6D0F, 0x5D0F, 0x4D0F, 0x3D0F, 0x2D0F, 0x1D0F, 0x0D0F, 0x8C0F, 0x8C0F,
};

uint8_t pulse_width(int8_t sample) {
    uint32_t v = uint8_t(sample + 128);
    return uint8_t((v * timer_count >> 8) + 1);
}

std::vector<int16_t> render_beeper(const std::vector<int8_t>& samples) {
    std::vector<int16_t> out;
    Mixer mixer(std::make_unique<CaptureSink>(out));
    StepChannel& channel = mixer.add_step_channel(0.5f);
    Speaker speaker;
    speaker.level_changed = [&](Ticks t, float level) { channel.set_level(t, level); };
    speaker.set_gate(0, true);
    for (size_t k = 0; k < samples.size(); ++k) {
        // Mode 0: OUT drops at the write and rises after n + 1 counts, unless the next write
        // comes first.
        uint64_t start = uint64_t(k) * timer_count;
        uint32_t low = pulse_width(samples[k]) + 1u;
        speaker.set_counter_output(time_of_count(start), false);
        if (low < timer_count)
            speaker.set_counter_output(time_of_count(start + low), true);
        if (k % 256 == 255)
            mixer.render_until(time_of_count(start));
    }
    mixer.render_until(time_of_count(uint64_t(samples.size()) * timer_count));
    mixer.finish();
    return out;
}

std::vector<int16_t> render_ssg(const std::vector<int8_t>& samples) {
    std::vector<int16_t> out;
    Mixer mixer(std::make_unique<CaptureSink>(out));
    StepChannel& channel = mixer.add_step_channel(0.25f);
    SoundChip chip(3);
    chip.output_changed = [&](Ticks t, float level) { channel.set_level(t, level); };
    auto write = [&](Ticks t, uint8_t reg, uint8_t value) {
        chip.write_address(reg);
        chip.write_data(t, value);
    };
    write(0, 7, 0xBF);
    for (size_t k = 0; k < samples.size(); ++k) {
        Ticks t = time_of_count(uint64_t(k) * timer_count);
        uint16_t word = ssg_level_table[uint8_t(samples[k])];
        write(t, 8, uint8_t(word));
        write(t, 9, (word >> 8) & 0x0F);
        write(t, 10, uint8_t(word >> 12));
        if (k % 256 == 255)
            mixer.render_until(t);
    }
    mixer.render_until(time_of_count(uint64_t(samples.size()) * timer_count));
    mixer.finish();
    return out;
}

std::vector<int16_t> render_board(const std::vector<int8_t>& samples) {
    std::vector<int16_t> out;
    Mixer mixer(std::make_unique<CaptureSink>(out));
    StreamChannel& channel = mixer.add_stream_channel(0.5f);
    Pcm86 board(0x188);
    board.output.run_started = [&](Ticks t, double rate) { channel.begin_run(t, rate); };
    board.output.frames = [&](const float* lr, size_t n) { channel.push(lr, n); };
    board.output.run_stopped = [&](Ticks t) { channel.end_run(t); };
    size_t next = 0;
    auto refill = [&](Ticks t) {
        for (size_t i = 0; i < 512; ++i) {
            uint8_t byte = next < samples.size() ? uint8_t(samples[next]) : 0;
            board.write_fifo(t, byte);
            board.write_fifo(t, byte);
            ++next;
        }
    };
    const uint8_t code = 3, run = 0x80, irq = 0x20;
    board.write_dac_control(0, 0x72);
    board.write_fifo_control(0, irq | code);
    board.write_dac_control(0, 2);
    board.write_volume(0, 0xA6);
    refill(0);
    board.write_fifo_control(0, irq | code);  // acknowledge
    board.write_fifo_control(0, run | irq | code);
    Ticks t = 0;
    while (next < samples.size()) {
        t = board.next_request_time().value_or(t);
        board.advance_to(t);
        refill(t);
        board.write_fifo_control(t, run | irq | code);  // acknowledge: bit 4 written 0
        mixer.render_until(t);
    }
    t += 100 * ticks_per_millisecond;
    board.advance_to(t);
    board.write_fifo_control(t, irq | code);
    mixer.render_until(t);
    mixer.finish();
    return out;
}

} // namespace pc98::bench
