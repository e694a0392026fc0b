// "pal": a range of palette entries as the loader left them.
#include <string>

#include "builder/build_context.h"
#include "builder/pack_writer.h"
#include "builder/palette_checks.h"
#include "builder/palette_reader.h"
#include "builder/picture_loader.h"
#include "builder/script_commands.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace builder {
namespace {

[[noreturn]] void refuse_palette(uint32_t at, const std::string& text)
{
    stop_build(pc98::sjis("パレットの指定が異常です.\n"), at, text);
}

// A number of "pal" and its digits as written, which a message quotes where the value wrapped.
struct PaletteNumber {
    int16_t value;
    uint32_t start;
    std::string digits;
};

PaletteNumber read_palette_number(const char* expected)
{
    if (!at_digit())
        refuse_palette(context.cursor, expected);
    uint32_t start = context.cursor;
    int16_t value = parse_number();
    return {value, start, std::string(reinterpret_cast<const char*>(&context.script_buffer[start]), context.cursor - start)};
}

} // namespace

void run_pal()
{
    context.cursor += 3;
    PaletteNumber first = read_palette_number(
        "expected the first palette entry right after \"pal\" (pal FIRST COUNT names;)");
    step_over_byte();  // the separator, whatever it is
    PaletteNumber count = read_palette_number(
        "expected the number of palette entries after one separator (pal FIRST COUNT names;)");
    step_over_byte();  // the name list begins right after this byte
    context.palette_first = first.value;
    context.palette_count = count.value;
    // The range must fit the 256 palette registers (palette_bytes); entry numbers past 255
    // still wrap round to 0, as the hardware's 8-bit index does.
    if (first.value < 0 || first.value > 255)
        refuse_palette(first.start, "the first palette entry is " + first.digits +
                                        ", and the palette's entries are 0 to 255: write one of them "
                                        "(pal FIRST COUNT names;)");
    if (count.value < 0 || count.value > 256)
        refuse_palette(count.start, "pal asks for " + count.digits +
                                        " palette entries, and the palette has 256: write a count of 0 "
                                        "to 256 (pal0 256 names; takes the whole palette)");
    uint16_t names_length = load_pictures(0);
    pc98::dos::print(pc98::sjis("%d番-%d番のパレットをセーブ中\n\n"), context.palette_first,
                     context.palette_first + context.palette_count - 1);
    read_palette(context.palette_first, context.palette_count);
    check_palette_record(first.start, context.palette_first, context.palette_count,
                         std::span(context.palette_bytes).first(3 * size_t(context.palette_count)));
    write_palette_record(names_length);
}

} // namespace builder
