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

int16_t read_palette_number(const char* expected)
{
    if (!at_digit())
        refuse_palette(context.cursor, expected);
    return parse_number();
}

} // namespace

void run_pal()
{
    context.cursor += 3;
    uint32_t first_start = context.cursor;
    context.palette_first = read_palette_number(
        "expected the first palette entry right after \"pal\" (pal FIRST COUNT names;)");
    step_over_byte();  // the separator, whatever it is
    context.palette_count = read_palette_number(
        "expected the number of palette entries after one separator (pal FIRST COUNT names;)");
    step_over_byte();  // the name list begins right after this byte
    // The range must fit the 256 palette registers (palette_bytes); entry numbers past 255
    // still wrap round to 0, as the hardware's 8-bit index does.
    if (context.palette_first < 0 || context.palette_first > 255 ||
        context.palette_count < 0 || context.palette_count > 256)
        refuse_palette(first_start, "palette entries " + std::to_string(context.palette_first) + " and " +
                                        std::to_string(context.palette_count) +
                                        " more do not fit: the first entry is 0 to 255, the count 0 to 256");
    uint16_t names_length = load_pictures(0);
    pc98::dos::print(pc98::sjis("%d番-%d番のパレットをセーブ中\n\n"), context.palette_first,
                     context.palette_first + context.palette_count - 1);
    read_palette(context.palette_first, context.palette_count);
    check_palette_record(first_start, context.palette_first, context.palette_count,
                         std::span(context.palette_bytes).first(3 * size_t(context.palette_count)));
    write_palette_record(names_length);
}

} // namespace builder
