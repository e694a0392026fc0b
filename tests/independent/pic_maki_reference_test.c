/* Runs pic_maki_reference on tiny PIC and MAKI01 files written bit by bit here,
 * and compares its whole screen dump with pictures worked out by hand.
 *
 *   pic_maki_reference_test PATH_TO_pic_maki_reference WORK_DIR */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "hand_made.h"

enum { SCREEN_W = 640, SCREEN_H = 480, SCREEN_PIXELS = SCREEN_W * SCREEN_H };
enum { PALETTE_AT = 2, NUMBERS_AT = 2 + 768, DRAWN_AT = NUMBERS_AT + SCREEN_PIXELS,
       SHOWN_AT = DRAWN_AT + SCREEN_PIXELS, DUMP_SIZE = SHOWN_AT + 3 * SCREEN_PIXELS };

/* ---- writing bits by hand ------------------------------------------------ */

static uint8_t pending;
static unsigned pending_bits;

/* Appends the 0s and 1s of `code` (blanks only separate fields), most significant first. */
static void add_bits(File *f, const char *code)
{
    for (; *code; code++) {
        if (*code == ' ') continue;
        pending = (uint8_t)(pending << 1 | (*code == '1'));
        if (++pending_bits == 8) { add_byte(f, pending); pending = 0; pending_bits = 0; }
    }
}

/* Pads the last byte with 0s. */
static void end_bits(File *f)
{
    if (pending_bits) add_byte(f, (unsigned)(pending << (8 - pending_bits)));
    pending = 0;
    pending_bits = 0;
}

static void add_be16(File *f, unsigned v) { add_byte(f, v >> 8); add_byte(f, v & 0xFF); }

/* ---- the expected dump --------------------------------------------------- */

typedef struct {
    uint8_t dump[DUMP_SIZE];
} Expected;

static void expect_entries(Expected *e, unsigned count)
{
    memset(e->dump, 0, sizeof e->dump);
    e->dump[0] = count & 0xFF;
    e->dump[1] = count >> 8;
}
static void expect_palette(Expected *e, unsigned index, unsigned r, unsigned g, unsigned b)
{
    uint8_t *p = e->dump + PALETTE_AT + index * 3;
    p[0] = (uint8_t)r; p[1] = (uint8_t)g; p[2] = (uint8_t)b;
}
static void expect_shown(Expected *e, unsigned x, unsigned y, const uint8_t rgb[3])
{
    e->dump[DRAWN_AT + y * SCREEN_W + x] = 1;
    memcpy(e->dump + SHOWN_AT + (y * SCREEN_W + x) * 3, rgb, 3);
}
/* A dot of colour number `colour`, showing that palette entry. */
static void expect_number(Expected *e, unsigned x, unsigned y, unsigned colour)
{
    e->dump[NUMBERS_AT + y * SCREEN_W + x] = (uint8_t)colour;
    expect_shown(e, x, y, e->dump + PALETTE_AT + colour * 3);
}
static unsigned hex(char c) { return c <= '9' ? (unsigned)(c - '0') : (unsigned)(c - 'A' + 10); }
/* A row of colour numbers from (x, y): one hex digit per dot. */
static void expect_row(Expected *e, unsigned x, unsigned y, const char *dots)
{
    for (size_t i = 0; dots[i]; i++) expect_number(e, x + (unsigned)i, y, hex(dots[i]));
}

/* ---- PIC ------------------------------------------------------------------ */

/* "PIC", the comment, its end, dummy bytes and the two zeros, then machine byte and depth,
 * width and height. */
static void pic_header(File *f, const char *comment, unsigned machine, unsigned depth, unsigned width,
                       unsigned height)
{
    add_text(f, "PIC");
    add_text(f, comment);
    add_byte(f, 0x1A);
    add_text(f, "dummy");
    add_byte(f, 0);
    add_byte(f, 0);
    add_byte(f, machine);
    add_be16(f, depth);
    add_be16(f, width);
    add_be16(f, height);
}

/* X68000 16 colours, 4x3, placed by the comment's XY field at (16, 8). Palette words are
 * GGGGG RRRRR BBBBB I; the intensity bit becomes each component's lowest of six:
 *   entry 1 0xF801: G 111111, R B 000001 -> 00000100 = 04, G FF
 *   entry 2 0x07C0: R 111110 -> 11111011 = FB
 *   entry 5 0x8202: G 100000 -> 82, R 010000 -> 41, B 000010 -> 08
 * Wanted: 1122 / 1225 / 2255. Changes at dots 0 (1), 2 (2), 4 (1), 7 (5); colour 2 runs
 * down-left twice (dots 5 and 8), colour 5 down-left once (dot 10). Lengths 1 2 2 3 5. */
static void pic_x68k_16_placed(File *f, Expected *e)
{
    pic_header(f, "/MM/AUhand/XY00100008/:a comment", 0x00, 4, 4, 3);
    unsigned palette[16] = { 0 };
    palette[1] = 0xF801;
    palette[2] = 0x07C0;
    palette[5] = 0x8202;
    for (unsigned i = 0; i < 16; i++) add_be16(f, palette[i]);
    add_bits(f, "00 0001 0");             /* 1 dot on: colour 1, no chain */
    add_bits(f, "01 0010 1 01 01 000");   /* 2 on: colour 2, down-left, down-left */
    add_bits(f, "01 0001 0");             /* 2 on: colour 1 */
    add_bits(f, "1000 0101 1 01 000");    /* 3 on: colour 5, down-left */
    add_bits(f, "1010");                  /* 5 on: past the end */
    end_bits(f);

    expect_entries(e, 16);
    expect_palette(e, 1, 0x04, 0xFF, 0x04);
    expect_palette(e, 2, 0xFB, 0x00, 0x00);
    expect_palette(e, 5, 0x41, 0x82, 0x08);
    expect_row(e, 16, 8, "1122");
    expect_row(e, 16, 9, "1225");
    expect_row(e, 16, 10, "2255");
}

/* X68000 15 bits, 5x3, through the colour cache. A = G only (00 FF 00), B = R only
 * (FF 00 00), C = G 00001 R 00010 B 00011 -> (10 08 18). New colours fill slots 1, 2, 3;
 * slot 1 (A) is then named by number, where the second newest would be B. Colour B runs two
 * left (dot 6) and two right (dot 13). Wanted: AAABB / BBCCC / AAABB. Lengths 1 3 4 3 5. */
static void pic_x68k_15_cache(File *f, Expected *e)
{
    pic_header(f, "cache", 0x00, 15, 5, 3);
    add_bits(f, "00 0 11111 00000 00000 0");                 /* dot 0: A, new */
    add_bits(f, "1000 0 00000 11111 00000 1 0010 0011 000"); /* dot 3: B, new, chain */
    add_bits(f, "1001 0 00001 00010 00011 0");               /* dot 7: C, new */
    add_bits(f, "1000 1 0000001 0");                         /* dot 10: slot 1 */
    add_bits(f, "1010");
    end_bits(f);

    static const uint8_t a[3] = { 0x00, 0xFF, 0x00 }, b[3] = { 0xFF, 0x00, 0x00 }, c[3] = { 0x10, 0x08, 0x18 };
    const uint8_t *rows[3][5] = { { a, a, a, b, b }, { b, b, c, c, c }, { a, a, a, b, b } };
    expect_entries(e, 0);
    for (unsigned y = 0; y < 3; y++)
        for (unsigned x = 0; x < 5; x++) expect_shown(e, x, y, rows[y][x]);
}

/* Generic type, 16 colours of 3-bit components, 2x2, the header's place (600, 470), a
 * down chain. Entry 9: G 7 R 2 B 5 -> R 010 010 01 = 49, G FF, B 101 101 10 = B6. Dot 0 is
 * 9 and runs down to dot 2; dot 1 is 0; dot 3 follows dot 2. Wanted: 90 / 99. */
static void pic_generic_16_header_place(File *f, Expected *e)
{
    pic_header(f, "", 0x0F, 4, 2, 2);
    add_be16(f, 600);
    add_be16(f, 470);
    add_byte(f, 1); add_byte(f, 1); /* dot ratio 1:1 */
    add_byte(f, 3);                 /* component width */
    for (unsigned i = 0; i < 16; i++) add_bits(f, i == 9 ? "111 010 101" : "000 000 000");
    add_bits(f, "00 1001 1 10 000"); /* dot 0: 9, down */
    add_bits(f, "00 0000 0");        /* dot 1: 0 */
    add_bits(f, "1000");             /* 3 on: past the end */
    end_bits(f);

    expect_entries(e, 16);
    expect_palette(e, 9, 0x49, 0xFF, 0xB6);
    expect_row(e, 600, 470, "90");
    expect_row(e, 600, 471, "99");
}

/* Generic type, 256 colours of 8-bit components G R B, 3x1, no place in the header (FFFF),
 * placed by the comment at (638, 479) in hex: the third dot is off the screen. */
static void pic_generic_256_clipped(File *f, Expected *e)
{
    pic_header(f, "/MM/XY027E01DF/", 0x0F, 8, 3, 1);
    add_be16(f, 0xFFFF);
    add_be16(f, 0xFFFF);
    add_be16(f, 0);
    add_byte(f, 8);
    for (unsigned i = 0; i < 256; i++) {
        if (i == 7) add(f, "\x12\x34\x56", 3);
        else if (i == 200) add(f, "\xAA\xBB\xCC", 3);
        else add_zeros(f, 3);
    }
    add_bits(f, "00 00000111 0 00 11001000 0 00 00000111 0 00");
    end_bits(f);

    expect_entries(e, 256);
    expect_palette(e, 7, 0x34, 0x12, 0x56);
    expect_palette(e, 200, 0xBB, 0xAA, 0xCC);
    expect_number(e, 638, 479, 7);
    expect_number(e, 639, 479, 200);
}

/* PC-88VA 8 bits: each code GGG RRR BB is its colour, no palette and no cache; 3-bit levels
 * 00 24 49 6D 92 B6 DB FF, 2-bit 00 55 AA FF. Dots 6E (G 3 R 3 B 2) and 1F (G 0 R 7 B 3). */
static void pic_pc88va_8(File *f, Expected *e)
{
    pic_header(f, "va", 0x01, 8, 2, 1);
    add_bits(f, "00 011 011 10 0 00 000 111 11 0 00");
    end_bits(f);

    static const uint8_t first[3] = { 0x6D, 0x6D, 0xAA }, second[3] = { 0xFF, 0x00, 0xFF };
    expect_entries(e, 0);
    expect_shown(e, 0, 0, first);
    expect_shown(e, 1, 0, second);
}

/* One direct colour on two dots, for each machine's bit layout of a code. */
typedef struct {
    const char *name;
    unsigned machine, depth;
    const char *code;
    uint8_t rgb[3];
} DirectCase;

static const DirectCase direct_cases[] = {
    /* G 10000 R 00001 B 11111 I 1: 100001 -> 86, 000011 -> 0C, FF */
    { "pic_x68k_16_intensity", 0x00, 16, "10000 00001 11111 1", { 0x0C, 0x86, 0xFF } },
    /* G 1010 R 0101 B 1100: AA 55 CC */
    { "pic_pc88va_12", 0x01, 12, "1010 0101 1100", { 0x55, 0xAA, 0xCC } },
    /* G 100000 -> 82, R 11110 -> F7, B 00001 -> 08 */
    { "pic_pc88va_16", 0x01, 16, "100000 11110 00001", { 0xF7, 0x82, 0x08 } },
    /* mode 5 (low resolution): G 00100 -> 21, R 11000 -> C6, B 01010 -> 52 */
    { "pic_fm_towns_15", 0x52, 15, "00100 11000 01010", { 0xC6, 0x21, 0x52 } },
    /* red first: R 00100 -> 21, G 11000 -> C6, B 01010 -> 52 */
    { "pic_macintosh_15", 0x03, 15, "00100 11000 01010", { 0x21, 0xC6, 0x52 } },
    /* G 0001 R 0010 B 1111: 11 22 FF */
    { "pic_generic_12", 0x0F, 12, "0001 0010 1111", { 0x22, 0x11, 0xFF } },
    /* G R B, a byte each */
    { "pic_generic_24", 0x0F, 24, "00010010 00110100 01010110", { 0x34, 0x12, 0x56 } },
};

static const DirectCase *direct_case;

static void pic_direct(File *f, Expected *e)
{
    const DirectCase *c = direct_case;
    pic_header(f, "", c->machine, c->depth, 2, 1);
    if ((c->machine & 15) == 0x0F) {
        add_be16(f, 0xFFFF); /* no place */
        add_be16(f, 0xFFFF);
        add_be16(f, 0x0101);
    }
    add_bits(f, "00 0");
    add_bits(f, c->code);
    add_bits(f, "0 01");
    end_bits(f);

    expect_entries(e, 0);
    expect_shown(e, 0, 0, c->rgb);
    expect_shown(e, 1, 0, c->rgb);
}

/* ---- MAKI01 --------------------------------------------------------------- */

/* 640x400 with three blocks of flag A set: block 0 (bytes 0-3 of lines 0-3) stores byte 0 of
 * line 0 and byte 1 of line 3 (flag B 80 04); block 81 (bytes 4-7 of lines 4-7) bytes 6 and 7 of
 * line 4 (30 00); block 4000 (bytes 0-3 of lines 200-203) byte 0 of line 200 (80 00). Pixel data
 * A holds the stored bytes above line 200 (12 34 56 78), B those below (0F). */
static void maki_file(File *f, const char *signature)
{
    add_text(f, signature);
    add_text(f, "PC98hand made         ");
    add_byte(f, 0x1A);
    add_byte(f, 0);
    add_be16(f, 6);                     /* flag B */
    add_be16(f, 4);                     /* pixel data A */
    add_be16(f, 1);                     /* pixel data B */
    add_be16(f, 0);                     /* extension flags */
    add_be16(f, 0); add_be16(f, 0); add_be16(f, 640); add_be16(f, 400);
    uint8_t palette[48] = { 0 };
    memcpy(palette + 1 * 3, "\x30\xF0\x0A", 3); /* G R B */
    memcpy(palette + 8 * 3, "\xFF\x80\x1C", 3);
    add(f, palette, 48);
    uint8_t flag_a[1000] = { 0 };
    flag_a[0] = 0x80;
    flag_a[10] = 0x40;
    flag_a[500] = 0x80;
    add(f, flag_a, 1000);
    add(f, "\x80\x04\x30\x00\x80\x00", 6);
    add(f, "\x12\x34\x56\x78\x0F", 5);
}

/* Each line is XORed with the one `gap` lines up (2 for MAKI01A, 4 for MAKI01B): byte 0 = 12 on
 * lines 0, gap, 2 gap ... 196 or 198, then 12 ^ 0F = 1D from line 200 on; byte 1 = 34 on lines
 * 3, 3 + gap, ...; bytes 6-7 = 56 78 on lines 4, 4 + gap, ... */
static void expect_maki(Expected *e, unsigned gap)
{
    expect_entries(e, 16);
    expect_palette(e, 1, 0xFF, 0x33, 0x00);
    expect_palette(e, 8, 0x88, 0xFF, 0x11);
    for (unsigned y = 0; y < 400; y++)
        for (unsigned x = 0; x < 640; x++) expect_number(e, x, y, 0);
    for (unsigned y = 0; y < 400; y++) {
        if (y % gap == 0) expect_row(e, 0, y, y < 200 ? "12" : "1D");
        if (y >= 3 && (y - 3) % gap == 0) expect_row(e, 2, y, "34");
        if (y >= 4 && y % gap == 0) expect_row(e, 12, y, "5678");
    }
}

static void maki_a(File *f, Expected *e) { maki_file(f, "MAKI01A "); expect_maki(e, 2); }
static void maki_b(File *f, Expected *e) { maki_file(f, "MAKI01B "); expect_maki(e, 4); }

/* ---- malformed files ---------------------------------------------------- */

static Expected scratch;

static void pic_ends_early(File *f) { pic_x68k_16_placed(f, &scratch); f->size--; }
static void pic_chain_off_the_left(File *f)
{
    pic_header(f, "", 0x00, 15, 2, 2);
    add_bits(f, "00 0 11111 00000 00000 1 01 000 1000");
    end_bits(f);
}
static void pic_chain_below_the_bottom(File *f)
{
    pic_header(f, "", 0x00, 15, 2, 1);
    add_bits(f, "00 0 11111 00000 00000 1 10 000 01");
    end_bits(f);
}
static void pic_unknown_machine(File *f)
{
    pic_header(f, "", 0x04, 15, 2, 1);
    add_bits(f, "00 0 11111 00000 00000 0 01");
    end_bits(f);
}
static void pic_depth_not_of_machine(File *f)
{
    pic_header(f, "", 0x03, 8, 2, 1);
    add_bits(f, "00 00000001 0 01");
    end_bits(f);
}
static void pic_no_comment_end(File *f) { add_text(f, "PIC comment without its end"); }
static void maki_flag_b_ends_early(File *f)
{
    maki_file(f, "MAKI01A ");
    f->bytes[33] = 4; /* flag B 6 -> 4 bytes: the third block has none */
}
static void maki_pixels_end_early(File *f)
{
    maki_file(f, "MAKI01A ");
    f->bytes[35] = 5; /* pixel data A 4 -> 5 bytes and B 1 -> 0: line 200 finds none */
    f->bytes[37] = 0;
}
static void maki_upper_half_short(File *f)
{
    maki_file(f, "MAKI01A ");
    f->bytes[35] = 3; /* pixel data A 4 -> 3 bytes and B 1 -> 2: line 4 finds none in A */
    f->bytes[37] = 2;
}
static void maki_not_the_screen(File *f)
{
    maki_file(f, "MAKI01B ");
    f->bytes[45] = 64; /* display end x 640 -> 320 */
    f->bytes[44] = 1;
}
static void maki_cut_short(File *f) { maki_file(f, "MAKI01B "); f->size--; }

/* ---- running ------------------------------------------------------------ */

static void check_picture(const char *name, void (*make)(File *, Expected *))
{
    static File f;
    static Expected e;
    f.size = 0;
    make(&f, &e);
    check_screen_dump(name, &f, e.dump, sizeof e.dump);
}

int main(int argc, char **argv)
{
    start_checks(argc, argv, "pic_maki_reference_test");

    check_picture("pic_x68k_16_colours_placed_with_chains", pic_x68k_16_placed);
    check_picture("pic_x68k_15_bits_colour_cache", pic_x68k_15_cache);
    check_picture("pic_generic_16_colours_placed_by_header", pic_generic_16_header_place);
    check_picture("pic_generic_256_colours_clipped", pic_generic_256_clipped);
    check_picture("pic_pc88va_8_direct", pic_pc88va_8);
    for (size_t i = 0; i < sizeof direct_cases / sizeof direct_cases[0]; i++) {
        direct_case = &direct_cases[i];
        check_picture(direct_case->name, pic_direct);
    }
    check_picture("maki01a_rows_two_apart", maki_a);
    check_picture("maki01b_rows_four_apart", maki_b);

    check_made_refused("pic_ends_early", pic_ends_early);
    check_made_refused("pic_chain_off_the_left", pic_chain_off_the_left);
    check_made_refused("pic_chain_below_the_bottom", pic_chain_below_the_bottom);
    check_made_refused("pic_unknown_machine_type", pic_unknown_machine);
    check_made_refused("pic_depth_not_of_the_machine", pic_depth_not_of_machine);
    check_made_refused("pic_comment_without_end", pic_no_comment_end);
    check_made_refused("maki01_flag_b_ends_early", maki_flag_b_ends_early);
    check_made_refused("maki01_pixel_data_ends_early", maki_pixels_end_early);
    check_made_refused("maki01_upper_half_short_of_its_pixels", maki_upper_half_short);
    check_made_refused("maki01_rectangle_not_the_screen", maki_not_the_screen);
    check_made_refused("maki01_cut_short", maki_cut_short);

    return failures ? 1 : 0;
}
