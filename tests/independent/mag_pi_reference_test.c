/* Runs mag_pi_reference on tiny MAG and Pi files written byte by byte here,
 * and compares its whole screen dump with pictures worked out by hand.
 *
 *   mag_pi_reference_test PATH_TO_mag_pi_reference WORK_DIR */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "hand_made.h"

enum { SCREEN_W = 640, SCREEN_H = 480, SCREEN_PIXELS = SCREEN_W * SCREEN_H };
enum { DUMP_SIZE = 2 + 768 + 2 * SCREEN_PIXELS };

/* The expected dump, built from hand-stated facts. */
typedef struct {
    uint8_t dump[DUMP_SIZE];
} Expected;

static void expect_entries(Expected *e, unsigned count)
{
    memset(e->dump, 0, sizeof e->dump);
    e->dump[0] = count & 0xFF;
    e->dump[1] = count >> 8;
}
static void expect_rgb(Expected *e, unsigned index, unsigned r, unsigned g, unsigned b)
{
    uint8_t *p = e->dump + 2 + index * 3;
    p[0] = (uint8_t)r; p[1] = (uint8_t)g; p[2] = (uint8_t)b;
}
static void expect_dot(Expected *e, unsigned x, unsigned y, unsigned colour)
{
    e->dump[2 + 768 + y * SCREEN_W + x] = (uint8_t)colour;
    e->dump[2 + 768 + SCREEN_PIXELS + y * SCREEN_W + x] = 1;
}
static unsigned hex(char c) { return c <= '9' ? (unsigned)(c - '0') : (unsigned)(c - 'A' + 10); }
/* A row of dots from (x, y): one hex digit per dot, or two when wide. */
static void expect_row(Expected *e, unsigned x, unsigned y, const char *dots, int wide)
{
    for (size_t i = 0; dots[i]; i += wide ? 2 : 1, x++)
        expect_dot(e, x, y, wide ? hex(dots[i]) << 4 | hex(dots[i + 1]) : hex(dots[i]));
}

/* PC-98 default 16 colours: bit 0 blue, bit 1 red, bit 2 green; 0-7 half bright. */
static void expect_default_16(Expected *e)
{
    static const uint8_t table[16][3] = {
        { 0x00, 0x00, 0x00 }, { 0x00, 0x00, 0x77 }, { 0x77, 0x00, 0x00 }, { 0x77, 0x00, 0x77 },
        { 0x00, 0x77, 0x00 }, { 0x00, 0x77, 0x77 }, { 0x77, 0x77, 0x00 }, { 0x77, 0x77, 0x77 },
        { 0x00, 0x00, 0x00 }, { 0x00, 0x00, 0xFF }, { 0xFF, 0x00, 0x00 }, { 0xFF, 0x00, 0xFF },
        { 0x00, 0xFF, 0x00 }, { 0x00, 0xFF, 0xFF }, { 0xFF, 0xFF, 0x00 }, { 0xFF, 0xFF, 0xFF },
    };
    for (unsigned i = 0; i < 16; i++) expect_rgb(e, i, table[i][0], table[i][1], table[i][2]);
}

/* Default 256 colours: index = GGG RRR BB. */
static void expect_default_256(Expected *e)
{
    unsigned index = 0;
    for (unsigned g = 0; g < 8; g++)
        for (unsigned r = 0; r < 8; r++)
            for (unsigned b = 0; b < 4; b++) expect_rgb(e, index++, r * 0x20, g * 0x20, b * 0x40);
}

/* ---- the pictures ------------------------------------------------------- */

static void mag_preamble(File *f)
{
    add_text(f, "MAKI02  PC98");
    add_text(f, "hand made         "); /* user name, 18 bytes */
    add_text(f, "test");
    add_byte(f, 0x1A);
}

static void mag_header(File *f, unsigned mode, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                       unsigned palette_bytes, unsigned flag_a, unsigned flag_b, unsigned pixels)
{
    add_byte(f, 0); add_byte(f, 0); add_byte(f, 0); add_byte(f, mode);
    add_le16(f, x0); add_le16(f, y0); add_le16(f, x1); add_le16(f, y1);
    uint32_t a = 32 + palette_bytes;
    add_le32(f, a);
    add_le32(f, a + flag_a);
    add_le32(f, flag_b);
    add_le32(f, a + flag_a + flag_b);
    add_le32(f, pixels);
}

/* 16 colours at (3,2)-(10,3): the picture's grid starts at x 0, so dots 0-2
 * and 11-15 are padding.  Row 0: two literal units, then "8 dots left" and
 * "4 dots left"; row 1: "up", a literal, "up and left", "up". */
static void mag_16(File *f, Expected *e)
{
    mag_preamble(f);
    mag_header(f, 0x00, 3, 2, 10, 3, 48, 1, 3, 6);
    uint8_t palette[48] = { 0 };
    memcpy(palette + 1 * 3, "\x35\xF0\x0A", 3); /* G R B */
    memcpy(palette + 2 * 3, "\x70\x70\x70", 3);
    memcpy(palette + 15 * 3, "\xFF\x8F\x1C", 3);
    add(f, palette, 48);
    add_byte(f, 0x70);                             /* flag A: 0 1 | 1 1 */
    add(f, "\x21\x40\x75", 3);                     /* flag B (row 1 XORed with row 0) */
    add(f, "\x12\x34\x56\x78\x9A\xBC", 6);         /* pixels */

    expect_entries(e, 16);
    expect_rgb(e, 1, 0xFF, 0x33, 0x00);
    expect_rgb(e, 2, 0x77, 0x77, 0x77);
    expect_rgb(e, 15, 0x88, 0xFF, 0x11);
    expect_row(e, 3, 2, "45678123", 0);
    expect_row(e, 3, 3, "49ABC567", 0);
}

/* 256 colours, 200 lines, (1,1)-(6,1): grid x 0-7, shown on rows 2 and 3. */
static void mag_256_200_lines(File *f, Expected *e)
{
    mag_preamble(f);
    mag_header(f, 0x81, 1, 1, 6, 1, 768, 1, 2, 4);
    uint8_t palette[768] = { 0 };
    memcpy(palette + 0x05 * 3, "\x01\x02\x03", 3);
    memcpy(palette + 0x10 * 3, "\x12\x34\x56", 3);
    memcpy(palette + 0xFF * 3, "\xAB\xCD\xEF", 3);
    add(f, palette, 768);
    add_byte(f, 0xC0);
    add(f, "\x01\x02", 2);           /* literal, 2 dots left | literal, 4 dots left */
    add(f, "\x10\x20\xFF\x05", 4);

    expect_entries(e, 256);
    expect_rgb(e, 0x05, 0x02, 0x01, 0x03);
    expect_rgb(e, 0x10, 0x34, 0x12, 0x56);
    expect_rgb(e, 0xFF, 0xCD, 0xAB, 0xEF);
    expect_row(e, 1, 2, "201020FF0510", 1);
    expect_row(e, 1, 3, "201020FF0510", 1);
}

/* (632,479)-(647,480): only the first 8 dots of the first row are on screen. */
static void mag_clipped(File *f, Expected *e)
{
    mag_preamble(f);
    mag_header(f, 0x00, 632, 479, 647, 480, 48, 1, 4, 2);
    add_zeros(f, 48);
    add_byte(f, 0xF0);
    add(f, "\x01\x11\x45\x55", 4);  /* row 0: literal then 3x left; row 1: all up */
    add(f, "\xFE\xDC", 2);

    expect_entries(e, 16);
    expect_row(e, 632, 479, "FEDCFEDC", 0);
}

static void pi_header(File *f, unsigned mode, unsigned n, unsigned m, unsigned planes,
                      unsigned width, unsigned height)
{
    add_byte(f, mode); add_byte(f, n); add_byte(f, m); add_byte(f, planes);
    add_text(f, "TEST");
    add_byte(f, 0); add_byte(f, 2); add_text(f, "ab"); /* machine-dependent data */
    add_byte(f, width >> 8); add_byte(f, width & 0xFF);
    add_byte(f, height >> 8); add_byte(f, height & 0xFF);
}

/* 16 colours, 4x3.  First colours 0 and 5 paint the virtual lines; then:
 * up x1 | up again, so colours 3 3, no more | up-left x1 | pos 0 (left dots
 * differ: 4 left) x1 | up-right x1 | two up x1. */
static void pi_16(File *f, Expected *e)
{
    add_text(f, "Pi" "hi\x1A" "dummy");
    add_byte(f, 0);
    pi_header(f, 0x00, 0, 0, 4, 4, 3);
    uint8_t palette[48] = { 0 };
    memcpy(palette + 3 * 3, "\x3F\x80\xC7", 3); /* R G B */
    memcpy(palette + 5 * 3, "\xF0\x0F\x55", 3);
    add(f, palette, 48);
    add(f, "\x9B\x48\x9C\x32\x00\x00\x00\x00", 8);

    expect_entries(e, 16);
    expect_rgb(e, 3, 0x33, 0x88, 0xCC);
    expect_rgb(e, 5, 0xFF, 0x00, 0x55);
    expect_row(e, 0, 0, "0533", 0);
    expect_row(e, 0, 1, "5033", 0);
    expect_row(e, 0, 2, "0333", 0);
}

/* 256 colours, default palette, dot ratio 2:1 (every line twice), 4x3.
 * First colours 80 7F; two up x2 | two up again: 7C 7C, no more | two up x1
 * (a copy: colours reset the previous position) | two up again: 7E 7F,
 * more, 7C 80 (the picture ends, no flag). */
static void pi_256_default_200_lines(File *f, Expected *e)
{
    add_text(f, "Pi\x1A");
    add_byte(f, 0);
    pi_header(f, 0x80, 2, 1, 8, 4, 3);
    add(f, "\x7E\x03\xA4\x64\x83\xFF\xFD\xFF\xC0\x00\x00\x00\x00", 13);

    expect_entries(e, 256);
    expect_default_256(e);
    const char *rows[3] = { "807F807F", "7C7C807F", "7E7F7C80" };
    for (unsigned y = 0; y < 6; y++) expect_row(e, 0, y, rows[y / 2], 1);
}

/* 642x481, default 16 colours: first colours 1 2, then one copy from one
 * line up of 154401 pairs fills it; the screen shows 640x480 of it. */
static void pi_clipped(File *f, Expected *e)
{
    add_text(f, "Pi\x1A");
    add_byte(f, 0);
    pi_header(f, 0x80, 0, 0, 4, 642, 481);
    add(f, "\x7D\xF7\xFF\xFE\x2D\x90\x80\x00\x00", 9);

    expect_entries(e, 16);
    expect_default_16(e);
    for (unsigned y = 0; y < SCREEN_H; y++)
        for (unsigned x = 0; x < SCREEN_W; x++) expect_dot(e, x, y, x % 2 ? 2 : 1);
}

/* ---- malformed files ---------------------------------------------------- */

static void mag_cut_short(File *f) { Expected e; mag_16(f, &e); f->size--; }
static void mag_pixels_overrun(File *f)
{
    Expected e;
    mag_16(f, &e);
    f->bytes[f->size - 6 - 3 - 1 - 48 - 4] = 5; /* pixel stream size 6 -> 5 */
}
static void mag_copy_above(File *f)
{
    Expected e;
    mag_16(f, &e);
    f->bytes[f->size - 6 - 3] = 0x41; /* row 0 copies from the line above */
}
static void mag_old_signature(File *f) { Expected e; mag_16(f, &e); memcpy(f->bytes, "MAKI01A ", 8); }
static void pi_cut_short(File *f) { Expected e; pi_16(f, &e); f->size -= 5; }
static void pi_bad_planes(File *f)
{
    add_text(f, "Pi\x1A");
    add_byte(f, 0);
    pi_header(f, 0x80, 0, 0, 5, 4, 3);
    add_zeros(f, 8);
}
static void pi_no_comment_end(File *f) { add_text(f, "Pi comment without its end"); }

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
    start_checks(argc, argv, "mag_pi_reference_test");

    check_picture("mag_16_colours_placed_and_padded", mag_16);
    check_picture("mag_256_colours_200_lines", mag_256_200_lines);
    check_picture("mag_clipped_at_screen_edge", mag_clipped);
    check_picture("pi_16_colours_every_position", pi_16);
    check_picture("pi_256_default_palette_200_lines", pi_256_default_200_lines);
    check_picture("pi_clipped_at_screen_edge", pi_clipped);

    check_made_refused("mag_cut_short", mag_cut_short);
    check_made_refused("mag_pixel_stream_overrun", mag_pixels_overrun);
    check_made_refused("mag_copy_above_picture", mag_copy_above);
    check_made_refused("mag_old_signature", mag_old_signature);
    check_made_refused("pi_cut_short", pi_cut_short);
    check_made_refused("pi_bad_planes", pi_bad_planes);
    check_made_refused("pi_comment_without_end", pi_no_comment_end);

    return failures ? 1 : 0;
}
