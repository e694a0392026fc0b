// "norm", "clear" and "diff": load the pictures, capture the rectangle, encode it, write the
// record. The capture memory is requested only after the loader runs, so that the loader
// always finds it free.
#include <algorithm>
#include <string>

#include "builder/build_context.h"
#include "builder/capture_checks.h"
#include "builder/diagnostics.h"
#include "builder/pack_writer.h"
#include "builder/picture_loader.h"
#include "builder/script_commands.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "codec/capture.h"
#include "codec/encoder.h"
#include "codec/geometry.h"
#include "platform/dos.h"
#include "platform/real_mode.h"
#include "platform/sjis.h"

namespace builder {
namespace {

// Conventional memory of one capture, in 16-byte paragraphs.
constexpr uint16_t output_paragraphs = 4096;             // 64 KB: the encoded stream
constexpr uint16_t single_pixel_paragraphs = 4096;       // 64 KB: one piece of the screen
constexpr uint16_t difference_pixel_paragraphs = 8192;   // 128 KB: a piece of each picture
constexpr uint16_t mask_paragraphs = 10240;              // 160 KB: one mask byte per pair

constexpr uint16_t record_warning_bytes = 60000;

uint16_t request_block(uint16_t paragraphs)
{
    auto block = pc98::dos::allocate_memory(paragraphs);
    if (!block)
        stop_build(pc98::sjis("コンベンショナルメモリが不足しています.\n"), context.command_start,
                   "not enough conventional memory for the capture: a block of " +
                       std::to_string(paragraphs / 64) + " KB was refused (" +
                       std::to_string(pc98::dos::largest_free_block() / 64) + " KB free)");
    return block.value;
}

void request_capture_blocks(uint16_t pixel_paragraphs)
{
    context.output_block = request_block(output_paragraphs);
    context.pixel_block = request_block(pixel_paragraphs);
    context.mask_block = request_block(mask_paragraphs);
}

void free_capture_blocks()
{
    pc98::dos::free_memory(context.mask_block);
    pc98::dos::free_memory(context.pixel_block);
    pc98::dos::free_memory(context.output_block);
}

codec::CaptureArea capture_area()
{
    return {context.picture_store, context.pixel_block, context.mask_block};
}

// Packed-pixel access: one byte per pixel through the graphics windows.
void select_packed_pixels() { pc98::poke8(0xE000, 0x0100, 0x00); }

[[noreturn]] void refuse_size(const ScriptFault& fault)
{
    stop_build(pc98::sjis("サイズの指定が異常です.\n"), fault.at, fault.text);
}

// An omitted rectangle (":" at the cursor) keeps current_rect as the last command left it.
void read_optional_rectangle(std::string_view keyword)
{
    if (peek() == ':')
        return;
    if (is_white_space(peek()))
        refuse_size({context.cursor, "no blank may stand between \"" + std::string(keyword) +
                                         "\" and its rectangle: write " + std::string(keyword) +
                                         "x1,y1,x2,y2: or " + std::string(keyword) + ":"});
    if (auto fault = parse_rectangle())
        refuse_size(*fault);
}

// Steps over the ":" and reads the optional number right after it. The number wraps at
// 65536, as the 16-bit word it fills does; a larger one is warned of, since the pack then
// holds another number than the script shows.
void read_record_param()
{
    step_over_byte();
    if (!at_digit())
        return;
    uint32_t start = context.cursor;
    context.record_param = uint16_t(parse_number());
    std::string digits(reinterpret_cast<const char*>(&context.script_buffer[start]), context.cursor - start);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 5 || (digits.size() == 5 && digits > "65535"))
        report_warning(start, "record_param " + digits + " is more than 65535: the pack stores " +
                                  std::to_string(context.record_param) + " (the number wraps at 65536)");
}

void print_rectangle_message(const char* utf8_format)
{
    const codec::ScreenRect& rect = context.current_rect;
    pc98::dos::print(pc98::sjis(utf8_format), rect.x1, rect.y1, rect.x2, rect.y2);
}

std::string too_long_text(int full_band)
{
    const codec::ScreenRect& rect = context.current_rect;
    int first_line = int(codec::band_start(full_band) / codec::screen_width);
    int last_line = int((codec::band_start(full_band) + codec::band_length(full_band)) / codec::screen_width) - 1;
    return "the record of (" + std::to_string(rect.x1) + "," + std::to_string(rect.y1) + ")-(" +
           std::to_string(rect.x2) + "," + std::to_string(rect.y2) +
           ") does not fit in 64 KB: the encoded data passed " + std::to_string(codec::stream_limit) +
           " bytes in screen lines " + std::to_string(first_line) + "-" + std::to_string(last_line) +
           "; a smaller rectangle (split it into several records), fewer colours or a picture "
           "without dithering helps";
}

// A record close to the limit still builds; the next change to its picture may not.
void warn_if_close_to_limit()
{
    if (context.encoded_length > record_warning_bytes)
        report_warning(context.command_start,
                       "the record's data is " + std::to_string(context.encoded_length) +
                           " bytes, close to the 64 KB limit");
}

// The rectangle mask, the encoding, record_param behind the stream, the record, the size.
void encode_and_write(RecordKind kind, uint16_t names_length)
{
    codec::mask_rectangle(capture_area(), context.current_rect);
    check_captured_record(capture_area(), kind == RecordKind::difference);
    int full_band = 0;
    auto length = codec::encode_image({capture_area(), context.output_block}, &full_band);
    if (!length)
        stop_build(pc98::sjis("６４ｋｂを越えちゃいました。駄目臭いです。"), context.command_start,
                   too_long_text(full_band));
    context.encoded_length = *length;
    uint8_t* output = pc98::conventional_memory(context.output_block);
    output[context.encoded_length] = uint8_t(context.record_param);
    output[context.encoded_length + 1] = uint8_t(context.record_param >> 8);
    context.encoded_length = uint16_t(context.encoded_length + 2);
    write_image_record(kind, names_length);
    free_capture_blocks();
    pc98::dos::print(pc98::sjis("サイズ：%ubyte\n\n"), unsigned(context.encoded_length));
    warn_if_close_to_limit();
}

} // namespace

void run_norm()
{
    context.cursor += 4;
    read_optional_rectangle("norm");
    read_record_param();
    print_rectangle_message("(%d,%d)-(%d,%d)をセーブ中\n");
    uint16_t names_length = load_pictures(0);
    request_capture_blocks(single_pixel_paragraphs);
    select_packed_pixels();
    codec::clear_masks(capture_area());
    codec::capture_screen(capture_area(), codec::capture_normal);
    encode_and_write(RecordKind::normal, names_length);
}

void run_clear()
{
    context.cursor += 5;
    if (!at_digit())
        stop_build(pc98::sjis("透明色を指定していません.\n"), context.cursor,
                   "expected the transparent colour number (0 to 255) right after \"clear\"");
    uint32_t colour_start = context.cursor;
    context.transparent_colour = parse_number();
    // 256 to 258 would select another capture mode: only a colour number is a colour.
    if (context.transparent_colour < 0 || context.transparent_colour > 255)
        stop_build(pc98::sjis("透明色の指定が異常です.\n"), colour_start,
                   "the transparent colour is " + std::to_string(context.transparent_colour) +
                       "; it must be 0 to 255");
    if (peek() != ':') {
        step_over_byte();  // any one separator
        if (auto fault = parse_rectangle())
            refuse_size(*fault);
    }
    read_record_param();
    const codec::ScreenRect& rect = context.current_rect;
    pc98::dos::print(pc98::sjis("(%d,%d)-(%d,%d)を透明色%dでセーブ中\n"), rect.x1, rect.y1,
                     rect.x2, rect.y2, context.transparent_colour);
    uint16_t names_length = load_pictures(0);
    request_capture_blocks(single_pixel_paragraphs);
    select_packed_pixels();
    codec::capture_screen(capture_area(), uint16_t(context.transparent_colour));
    encode_and_write(RecordKind::transparent, names_length);
}

void run_diff()
{
    context.cursor += 4;
    read_optional_rectangle("diff");
    read_record_param();
    print_rectangle_message("(%d,%d)-(%d,%d)を差分セーブ中\n");
    uint16_t first_length = load_pictures(0, ListRole::first_of_diff);
    request_capture_blocks(difference_pixel_paragraphs);
    select_packed_pixels();
    codec::clear_masks(capture_area());
    codec::capture_screen(capture_area(), codec::capture_diff_first);
    keep_first_picture();
    free_capture_blocks();  // the loader draws the second picture with this memory free
    uint16_t names_length = load_pictures(first_length, ListRole::second_of_diff);
    request_capture_blocks(difference_pixel_paragraphs);
    codec::capture_screen(capture_area(), codec::capture_diff_second);
    encode_and_write(RecordKind::difference, names_length);
}

} // namespace builder
