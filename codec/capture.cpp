// The capture on the machine: graphics memory through the two 32 KB windows, 64 KB at a time,
// into pixel_block, masked there, then moved to picture_store.
#include "codec/capture.h"

#include <cstring>

#include "codec/pair_masks.h"
#include "platform/real_mode.h"
#include "xms/xms.h"

namespace codec {
namespace {

constexpr int pieces = 5;
constexpr uint32_t piece_bytes = 0x10000;
constexpr uint32_t piece_pairs = piece_bytes / 2;
constexpr int first_picture_slot = 5;
constexpr uint32_t all_masks = pieces * piece_pairs;

constexpr uint16_t pegc_registers = 0xE000;
constexpr uint16_t bank_register_a800 = 0x0004;
constexpr uint16_t bank_register_b000 = 0x0006;
constexpr uint16_t window_a800 = 0xA800;
constexpr uint16_t window_b000 = 0xB000;
constexpr uint32_t window_bytes = 0x8000;

void select_vram_banks(int n)
{
    pc98::poke16(pegc_registers, bank_register_a800, uint16_t(2 * n));
    pc98::poke16(pegc_registers, bank_register_b000, uint16_t(2 * n + 1));
}

void copy_vram_window(uint8_t* pixels)
{
    pc98::copy_from_real(window_a800, 0, pixels, window_bytes);
    pc98::copy_from_real(window_b000, 0, pixels + window_bytes, window_bytes);
}

// A 64 KB move: length 65536 is low word 0, high word 1; slot s starts at s x 65536.
void move_to_slot(const CaptureArea& area, int slot)
{
    xms::xms_move_to_emb(area.picture_store, 0, 1, 0, area.pixel_block, 0, uint16_t(slot));
}

void move_from_slot(const CaptureArea& area, int slot, uint16_t segment)
{
    xms::xms_move_from_emb(area.picture_store, 0, 1, 0, uint16_t(slot), 0, segment);
}

uint8_t* mask_memory(const CaptureArea& area)
{
    return pc98::conventional_memory(area.mask_block, all_masks);
}

} // namespace

void clear_masks(const CaptureArea& area)
{
    std::memset(mask_memory(area), both_drawn, all_masks);
}

void capture_screen(const CaptureArea& area, uint16_t mode)
{
    const bool difference = mode == capture_diff_second;
    uint8_t* pixels = pc98::conventional_memory(area.pixel_block, difference ? 2 * piece_bytes : piece_bytes);
    uint8_t* masks = mask_memory(area);
    for (int l = 0; l < pieces; ++l) {
        select_vram_banks(l);
        copy_vram_window(pixels);
        uint8_t* piece_masks = masks + l * piece_pairs;
        switch (mode) {
        case capture_normal:
            move_to_slot(area, l);
            break;
        case capture_diff_first:
            move_to_slot(area, first_picture_slot + l);
            break;
        case capture_diff_second:
            // The first picture's piece goes behind the current one, 64 KB = 0x1000 paragraphs on.
            move_from_slot(area, first_picture_slot + l, uint16_t(area.pixel_block + 0x1000));
            mask_difference(pixels, pixels + piece_bytes, piece_masks, piece_pairs);
            move_to_slot(area, l);
            break;
        default:
            mask_transparent(pixels, piece_masks, piece_pairs, uint8_t(mode));
            move_to_slot(area, l);
            break;
        }
    }
}

void mask_rectangle(const CaptureArea& area, const ScreenRect& rect)
{
    apply_rectangle(mask_memory(area), rect);
}

void copy_screen(uint8_t* pixels)
{
    for (int l = 0; l < pieces; ++l) {
        select_vram_banks(l);
        copy_vram_window(pixels + l * piece_bytes);
    }
}

const uint8_t* pair_masks(const CaptureArea& area) { return mask_memory(area); }

} // namespace codec
