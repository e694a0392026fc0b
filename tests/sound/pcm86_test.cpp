#include "platform/machine/pcm86/pcm86.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc98 {
namespace {

constexpr uint8_t run = 0x80, irq = 0x20, request = 0x10, reset = 0x08;
constexpr uint8_t stereo8 = 0x70, left8 = 0x60, stereo16 = 0x30;

struct Board {
    Pcm86 pcm{0x188};
    std::vector<float> frames;  // left, right
    std::vector<bool> requests;
    Board() {
        pcm.output.frames = [this](const float* lr, size_t n) {
            frames.insert(frames.end(), lr, lr + 2 * n);
        };
        pcm.request_changed = [this](bool raised) { requests.push_back(raised); };
    }
    void fill(Ticks t, size_t bytes, uint8_t value = 0) {
        for (size_t i = 0; i < bytes; ++i)
            pcm.write_fifo(t, value);
    }
};

TEST(Pcm86, IdentityTellsTheBaseAndKeepsTheMaskBit) {
    EXPECT_EQ(Pcm86(0x188).read_identity(), 0x40);
    EXPECT_EQ(Pcm86(0x288).read_identity(), 0x50);
    Pcm86 pcm(0x188);
    pcm.write_identity(0x42);
    EXPECT_EQ(pcm.read_identity(), 0x42);
    EXPECT_TRUE(pcm.sound_chip_masked());
    pcm.write_identity(0x40);
    EXPECT_FALSE(pcm.sound_chip_masked());
}

TEST(Pcm86, ControlPortsReadBackWithTheRequestInBitFour) {
    Board b;
    b.pcm.write_dac_control(0, 0x72);
    EXPECT_EQ(b.pcm.read_dac_control(), 0x72);
    b.pcm.write_fifo_control(0, 0x43);  // record direction, code 3: nothing plays
    EXPECT_EQ(b.pcm.read_fifo_control(0), 0x43);
    b.pcm.write_fifo_control(0, 0x13);  // bit 4 written as 1 does not make a request
    EXPECT_EQ(b.pcm.read_fifo_control(0), 0x03);
    // With bit 5 set, A46Ah sets the threshold and the DAC control stays.
    b.fill(0, 1000);
    b.pcm.write_fifo_control(0, irq | 0x03);
    b.pcm.write_dac_control(0, 2);
    EXPECT_EQ(b.pcm.read_dac_control(), 0x72);
    EXPECT_EQ(b.pcm.threshold_bytes(), 256u);
    EXPECT_EQ(b.pcm.read_fifo_control(0), irq | 0x03);
}

TEST(Pcm86, FullAndEmptyFlagsAndDroppedWrites) {
    Board b;
    EXPECT_EQ(b.pcm.read_status(0), 0x40);
    b.fill(0, 1);
    EXPECT_EQ(b.pcm.read_status(0), 0x00);
    b.fill(0, Pcm86::fifo_bytes - 1);
    EXPECT_EQ(b.pcm.read_status(0), 0x80);
    b.pcm.write_fifo(0, 0x55);
    EXPECT_EQ(b.pcm.bytes_queued(), Pcm86::fifo_bytes);
    // Reset (1 then 0) empties it.
    b.pcm.write_fifo_control(0, reset);
    b.pcm.write_fifo_control(0, 0);
    EXPECT_EQ(b.pcm.read_status(0), 0x40);
}

TEST(Pcm86, EachRateCodePlaysItsFramesPerSecond) {
    // Frames played in 0.5 s of 8-bit left-only frames (one byte each): floor(rate / 2).
    const uint32_t expected[8] = {22050, 16537, 11025, 8268, 5512, 4134, 2756, 2067};
    for (uint8_t code = 0; code < 8; ++code) {
        Board b;
        b.pcm.write_dac_control(0, left8);
        b.fill(0, Pcm86::fifo_bytes);
        b.pcm.write_fifo_control(1000, run | code);
        b.pcm.advance_to(1000 + 500 * ticks_per_millisecond);
        EXPECT_EQ(Pcm86::fifo_bytes - b.pcm.bytes_queued(), expected[code]) << "code " << int(code);
        // Stopped, it plays nothing more.
        b.pcm.write_fifo_control(1000 + 500 * ticks_per_millisecond, code);
        b.pcm.advance_to(1000 + 900 * ticks_per_millisecond);
        EXPECT_EQ(Pcm86::fifo_bytes - b.pcm.bytes_queued(), expected[code]);
    }
}

TEST(Pcm86, RequestRisesExactlyWhenTheLevelReachesTheThreshold) {
    Board b;
    b.pcm.write_dac_control(0, stereo8);
    b.fill(0, 1024);
    b.pcm.write_fifo_control(0, irq | 0x03);
    b.pcm.write_dac_control(0, 2);  // 256 bytes
    b.pcm.write_fifo_control(0, irq | 0x03);
    const Ticks start = 5 * ticks_per_millisecond;
    b.pcm.write_fifo_control(start, run | irq | 0x03);
    // 768 bytes are 384 frames; a frame at 16537.5 Hz lasts 70447104000 / 16537.5 = 4259840 ticks.
    const Ticks due = start + 384 * 4259840;
    ASSERT_TRUE(b.pcm.next_request_time().has_value());
    EXPECT_EQ(*b.pcm.next_request_time(), due);
    b.pcm.advance_to(due - 1);
    EXPECT_FALSE(b.pcm.request());
    EXPECT_EQ(b.pcm.bytes_queued(), 258u);
    b.pcm.advance_to(due);
    EXPECT_TRUE(b.pcm.request());
    EXPECT_EQ(b.pcm.read_fifo_control(due) & request, request);
    EXPECT_EQ(b.requests, std::vector<bool>{true});
    EXPECT_FALSE(b.pcm.next_request_time().has_value());
}

TEST(Pcm86, AcknowledgingWhileStillLowRaisesAgain) {
    Board b;
    b.pcm.write_dac_control(0, stereo8);
    b.pcm.write_fifo_control(0, irq);
    b.pcm.write_dac_control(0, 2);
    EXPECT_TRUE(b.pcm.request()) << "an empty FIFO is at or below any threshold";
    b.pcm.write_fifo_control(0, irq);  // acknowledge: bit 4 written 0
    EXPECT_TRUE(b.pcm.request());
    EXPECT_EQ(b.requests, (std::vector<bool>{true, false, true}));
    b.fill(0, 1024);
    b.pcm.write_fifo_control(0, irq);
    EXPECT_FALSE(b.pcm.request());
    EXPECT_EQ(b.pcm.read_fifo_control(0) & request, 0);
}

TEST(Pcm86, FramesDecodeSignedWithTheVolumeAndSilenceWhenEmpty) {
    Board b;
    b.pcm.write_volume(0, 0xA6);  // attenuation 6: gain 9 / 15
    b.pcm.write_dac_control(0, stereo8);
    for (uint8_t v : {0x40, 0xC0})  // +0.5, -0.5
        b.pcm.write_fifo(0, v);
    b.pcm.write_fifo_control(0, run);  // 44100 Hz
    b.pcm.advance_to(3 * ticks_per_second / 44100);  // three frames: one from the FIFO
    ASSERT_EQ(b.frames.size(), 6u);
    EXPECT_FLOAT_EQ(b.frames[0], 0.5f * 0.6f);
    EXPECT_FLOAT_EQ(b.frames[1], -0.5f * 0.6f);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(b.frames[i], 0.0f);

    Board w;
    w.pcm.write_dac_control(0, stereo16);
    for (uint8_t v : {0x40, 0x00, 0xFF, 0xFF})  // +16384, -1 big-endian
        w.pcm.write_fifo(0, v);
    w.pcm.write_fifo_control(0, run);
    w.pcm.advance_to(ticks_per_second / 44100);
    ASSERT_EQ(w.frames.size(), 2u);
    EXPECT_FLOAT_EQ(w.frames[0], 0.5f);
    EXPECT_FLOAT_EQ(w.frames[1], -1.0f / 32768);
}

} // namespace
} // namespace pc98
