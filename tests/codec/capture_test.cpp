// The capture and the encoder entry on the machine: graphics memory through the bank windows,
// extended memory moves, masks in a DOS block.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <unistd.h>

#include "codec/capture.h"
#include "codec/encoder.h"
#include "codec/picture_encoder.h"
#include "codec/stream_reader.h"
#include "platform/dos.h"
#include "platform/host/screen_file.h"
#include "platform/program.h"
#include "platform/real_mode.h"
#include "xms/xms.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t captured_bytes = 5 * 65536;
constexpr uint32_t all_masks = 5 * 32768;

struct Blocks {
    EncodeArea area;
    uint8_t* masks = nullptr;

    // picture_store from `offset`, through the second half of pixel_block.
    Bytes picture_store(uint32_t offset, uint32_t length) const
    {
        Bytes bytes;
        for (uint32_t done = 0; done < length; done += 65536) {
            const uint32_t from = offset + done;
            xms::xms_move_from_emb(area.capture.picture_store, 0, 1, uint16_t(from), uint16_t(from >> 16), 0,
                                   uint16_t(area.capture.pixel_block + 0x1000));
            const uint8_t* half = pc98::conventional_memory(uint16_t(area.capture.pixel_block + 0x1000), 65536);
            bytes.insert(bytes.end(), half, half + std::min<uint32_t>(65536, length - done));
        }
        return bytes;
    }
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/codec_screen_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
        screen_ = pc98::ScreenFile::open(path_);
    }
    void TearDown() override
    {
        screen_.reset();
        std::remove(path_.c_str());
    }

    uint8_t* vram() { return screen_->vram(); }

    void run(const std::function<void(Blocks&)>& body)
    {
        pc98::Settings settings;
        settings.screen_path = path_;
        const int code = pc98::run_program(settings, [&] {
            ASSERT_EQ(xms::xms_present(), xms::driver_installed);
            xms::xms_get_entry();
            Blocks blocks;
            blocks.area.capture.picture_store = xms::xms_alloc(640);
            ASSERT_NE(blocks.area.capture.picture_store, 0);
            const auto pixel = pc98::dos::allocate_memory(8192);
            const auto mask = pc98::dos::allocate_memory(10240);
            const auto output = pc98::dos::allocate_memory(4096);
            ASSERT_TRUE(pixel && mask && output);
            blocks.area.capture.pixel_block = pixel.value;
            blocks.area.capture.mask_block = mask.value;
            blocks.area.output_block = output.value;
            blocks.masks = pc98::conventional_memory(mask.value, all_masks);
            pc98::poke8(0xE000, 0x0100, 0);  // packed-pixel mode
            body(blocks);
        });
        EXPECT_EQ(code, 0);
    }

    std::string path_;
    std::unique_ptr<pc98::ScreenFile> screen_;
};

void fill_random(uint8_t* bytes, uint32_t length, uint32_t seed, int colours)
{
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(random() % colours);
}

TEST_F(CaptureTest, NormalCaptureCopiesFiveBanksPairsAndDrawsTheWholeScreen)
{
    // Slanted stripes with a little noise (the stream has to fit), noise after the picture.
    fill_random(vram(), captured_bytes, 1, 256);
    for (uint32_t i = 0; i < screen_bytes; ++i) {
        if (vram()[i] > 8)
            vram()[i] = uint8_t((i % 640 / 8 + i / 640 / 4) % 12);
    }
    const Bytes shown(vram(), vram() + captured_bytes);
    run([&](Blocks& blocks) {
        std::fill_n(blocks.masks, all_masks, 0x55);
        clear_masks(blocks.area.capture);
        capture_screen(blocks.area.capture, capture_normal);
        mask_rectangle(blocks.area.capture, ScreenRect{0, 0, 639, 479});
        EXPECT_EQ(blocks.picture_store(0, captured_bytes), shown);
        EXPECT_EQ(Bytes(blocks.masks, blocks.masks + all_masks), Bytes(all_masks, 0));
        EXPECT_EQ(pc98::peek16(0xE000, 0x0004), 8);  // the last piece's banks stay selected
        EXPECT_EQ(pc98::peek16(0xE000, 0x0006), 9);

        // The encoder reads the bands back from picture_store: the same stream as from memory.
        const auto length = encode_image(blocks.area);
        ASSERT_TRUE(length);
        const uint8_t* output = pc98::conventional_memory(blocks.area.output_block, 65536);
        Bytes expected(65536);
        const Bytes masks(mask_bytes, 0);
        const auto expected_length = encode_picture(shown.data(), masks.data(), expected.data());
        ASSERT_EQ(length, expected_length);
        EXPECT_EQ(Bytes(output, output + *length), Bytes(expected.begin(), expected.begin() + *length));
        Bytes picture(screen_bytes, 0);
        ASSERT_TRUE(read_stream(std::span(output, *length), picture.data()).ok);
        EXPECT_EQ(picture, Bytes(shown.begin(), shown.begin() + screen_bytes));
    });
}

TEST_F(CaptureTest, TransparentColourMasksEveryPieceIncludingTheBytesAfterThePicture)
{
    std::fill_n(vram(), captured_bytes, 9);
    const uint8_t t = 5;
    // (t, 5) is not possible with t = 5, so (t, 9), (9, t), (t, t) stand for the three masks.
    for (uint32_t pair : {0u, 40000u, 153600u + 7}) {
        vram()[2 * pair] = t;
        vram()[2 * pair + 3] = t;
        vram()[2 * pair + 4] = t;
        vram()[2 * pair + 5] = t;
    }
    run([&](Blocks& blocks) {
        capture_screen(blocks.area.capture, 0x0100 | 0x0200 | t);  // only the low byte counts
        for (uint32_t pair : {0u, 40000u, 153600u + 7}) {
            EXPECT_EQ(blocks.masks[pair], 1) << pair;
            EXPECT_EQ(blocks.masks[pair + 1], 2) << pair;
            EXPECT_EQ(blocks.masks[pair + 2], 3) << pair;
            EXPECT_EQ(blocks.masks[pair + 3], 0) << pair;
        }
        // With the transparent colour in every drawn pixel there is nothing to encode.
        std::fill_n(vram(), captured_bytes, t);
        capture_screen(blocks.area.capture, t);
        mask_rectangle(blocks.area.capture, ScreenRect{10, 10, 300, 200});
        EXPECT_EQ(encode_image(blocks.area), 37);
    });
}

TEST_F(CaptureTest, DifferenceDrawsOnlyChangedPairsWhole)
{
    fill_random(vram(), captured_bytes, 2, 256);
    const Bytes first(vram(), vram() + captured_bytes);
    run([&](Blocks& blocks) {
        clear_masks(blocks.area.capture);
        capture_screen(blocks.area.capture, capture_diff_first);
        vram()[2 * 1000 + 1] ^= 0xFF;    // one pixel of pair 1000
        vram()[2 * 70000] ^= 0x01;       // one of pair 70000 (third piece)
        vram()[2 * 70001] ^= 0x01;       // both of pair 70001
        const Bytes second(vram(), vram() + captured_bytes);
        capture_screen(blocks.area.capture, capture_diff_second);
        Bytes expected(all_masks, none_drawn);
        for (uint32_t pair : {1000u, 70000u, 70001u})
            expected[pair] = both_drawn;
        EXPECT_EQ(Bytes(blocks.masks, blocks.masks + all_masks), expected);
        EXPECT_EQ(blocks.picture_store(0, captured_bytes), second);
        EXPECT_EQ(blocks.picture_store(5 * 65536, captured_bytes), first);
    });
}

TEST_F(CaptureTest, RectangleOnTheCapturedMasks)
{
    run([&](Blocks& blocks) {
        clear_masks(blocks.area.capture);
        capture_screen(blocks.area.capture, capture_normal);
        mask_rectangle(blocks.area.capture, ScreenRect{5, 10, 5, 10});
        for (uint32_t i = 0; i < screen_bytes / 2; ++i)
            ASSERT_EQ(blocks.masks[i], i == 320 * 10 + 2 ? 1 : 3) << i;
        EXPECT_EQ(blocks.masks[screen_bytes / 2], 0);  // beyond line 479: left as captured
    });
}

} // namespace
} // namespace codec
