/* A second, self-contained reader of MAG and Pi pictures, written apart from
 * picvu's decoders so that the two can be checked against each other.
 *
 *   mag_pi_reference FILE OUT
 *
 * OUT receives the picture as the PC-98's 640x480 screen would show it:
 *   2 bytes   palette entries the picture defines, little-endian
 *   768 bytes R, G, B of entries 0..255 (0 where undefined)
 *   307200    colour numbers, rows top-down (0 where nothing is drawn)
 *   307200    drawn flags (1 drawn, 0 not)
 * Bad or cut-short input exits 1 with a message and writes nothing. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference_input.h"

enum { SCREEN_W = 640, SCREEN_H = 480, SCREEN_PIXELS = SCREEN_W * SCREEN_H };

typedef struct {
    unsigned entries;
    uint8_t rgb[256 * 3];
    uint8_t colour[SCREEN_PIXELS];
    uint8_t drawn[SCREEN_PIXELS];
} Screen;

/* ---- common ----------------------------------------------------------- */

static unsigned le16(const uint8_t *p) { return p[0] | (unsigned)p[1] << 8; }
static unsigned be16(const uint8_t *p) { return (unsigned)p[0] << 8 | p[1]; }
static uint32_t le32(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* Offset of the first `value` at or after `from`. */
static size_t find_byte(const Bytes *file, size_t from, uint8_t value, const char *what)
{
    for (size_t i = from; i < file->size; i++)
        if (file->data[i] == value) return i;
    fail(what);
    return 0;
}

static void need(const Bytes *file, uint64_t offset, uint64_t length, const char *what)
{
    if (offset > file->size || length > file->size - offset) fail(what);
}

/* A 4-bit PC-98 level sits in the high nibble; 0..15 spreads over 0..255. */
static uint8_t level_to_8bit(uint8_t stored) { return (uint8_t)((stored >> 4) * 0x11); }

/* One picture dot at picture-relative screen position; 200-line pictures
 * show every line twice. */
static void plot(Screen *s, uint64_t x, uint64_t y, uint8_t colour, int double_lines)
{
    unsigned copies = double_lines ? 2 : 1;
    for (unsigned i = 0; i < copies; i++) {
        uint64_t row = y * copies + i;
        if (x >= SCREEN_W || row >= SCREEN_H) continue;
        size_t at = (size_t)row * SCREEN_W + (size_t)x;
        s->colour[at] = colour;
        s->drawn[at] = 1;
    }
}

/* Bits of one region of the file, most significant first; `ends` says what ran out. */
typedef struct {
    const uint8_t *data;
    size_t size;
    uint64_t bit;
    const char *ends;
} BitReader;

static unsigned read_bit(BitReader *b)
{
    if (b->bit / 8 >= b->size) fail(b->ends);
    unsigned v = (b->data[b->bit / 8] >> (7 - b->bit % 8)) & 1;
    b->bit++;
    return v;
}

/* ---- MAG -------------------------------------------------------------- */

typedef struct {
    const uint8_t *data;
    size_t size, at;
} ByteStream;

static uint8_t next_byte(ByteStream *b, const char *what)
{
    if (b->at >= b->size) fail(what);
    return b->data[b->at++];
}

/* A stream the header places at `offset` (from the header) for `length`. */
static ByteStream mag_stream(const Bytes *file, size_t header, uint32_t offset, uint32_t length,
                             const char *what)
{
    need(file, (uint64_t)header + offset, length, what);
    ByteStream s = { file->data + header + offset, length, 0 };
    return s;
}

/* Copy sources of flag values 1..15: units (two bytes) left, rows up. */
static const unsigned mag_units_left[16] = { 0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0 };
static const unsigned mag_rows_up[16] = { 0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16 };
enum { MAG_ROWS_KEPT = 18 }; /* 16 rows up, one more when a copy reaches past the left edge */

typedef struct {
    unsigned line_bytes;
    uint8_t *rows; /* ring of MAG_ROWS_KEPT rows */
    ByteStream pixels;
} MagPicture;

static uint8_t *mag_row(MagPicture *m, uint64_t row)
{
    return m->rows + (size_t)(row % MAG_ROWS_KEPT) * m->line_bytes;
}

/* One unit: two bytes read afresh (flag 0) or copied from earlier in the
 * picture, which is one stream of bytes, line after line. */
static void mag_unit(MagPicture *m, uint64_t row, unsigned byte_x, unsigned flag)
{
    uint8_t *dest = mag_row(m, row) + byte_x;
    if (flag == 0) {
        dest[0] = next_byte(&m->pixels, "MAG pixel stream ends early");
        dest[1] = next_byte(&m->pixels, "MAG pixel stream ends early");
        return;
    }
    uint64_t here = row * m->line_bytes + byte_x;
    uint64_t back = (uint64_t)mag_units_left[flag] * 2 + (uint64_t)mag_rows_up[flag] * m->line_bytes;
    if (back > here) fail("MAG copy reaches above the picture");
    uint64_t from = here - back;
    const uint8_t *src = mag_row(m, from / m->line_bytes) + from % m->line_bytes;
    dest[0] = src[0];
    dest[1] = src[1];
}

static void decode_mag(const Bytes *file, Screen *s)
{
    size_t comment_end = find_byte(file, 12, 0x1A, "MAG comment has no end");
    size_t header = find_byte(file, comment_end, 0x00, "MAG header missing");
    need(file, header, 32, "MAG header cut short");
    const uint8_t *h = file->data + header;
    unsigned mode = h[3];
    unsigned left = le16(h + 4), top = le16(h + 6), right = le16(h + 8), bottom = le16(h + 10);
    if (right < left || bottom < top) fail("MAG rectangle is empty");
    int full_colour = (mode & 0x80) != 0;
    int double_lines = (mode & 0x01) != 0;

    s->entries = full_colour ? 256 : 16;
    need(file, (uint64_t)header + 32, s->entries * 3, "MAG palette cut short");
    for (unsigned i = 0; i < s->entries; i++) {
        const uint8_t *grb = h + 32 + i * 3;
        uint8_t r = grb[1], g = grb[0], b = grb[2];
        if (!full_colour) { r = level_to_8bit(r); g = level_to_8bit(g); b = level_to_8bit(b); }
        s->rgb[i * 3] = r;
        s->rgb[i * 3 + 1] = g;
        s->rgb[i * 3 + 2] = b;
    }

    /* A flag byte covers four bytes: 8 dots of 16 colours, 4 of 256. */
    unsigned dots_per_byte = full_colour ? 1 : 2;
    unsigned align = 4 * dots_per_byte;
    unsigned first_dot = left / align * align;
    unsigned end_dot = (right / align + 1) * align;
    MagPicture m;
    m.line_bytes = (end_dot - first_dot) / dots_per_byte;
    unsigned flags_per_line = m.line_bytes / 4;
    m.rows = zeroed(MAG_ROWS_KEPT, m.line_bytes);
    uint8_t *flags = zeroed(flags_per_line, 1);

    uint32_t flag_a_at = le32(h + 12);
    need(file, (uint64_t)header + flag_a_at, 0, "MAG flag A stream outside the file");
    BitReader flag_a = { file->data + header + flag_a_at, file->size - header - flag_a_at, 0,
                         "MAG flag A stream ends early" };
    ByteStream flag_b = mag_stream(file, header, le32(h + 16), le32(h + 20), "MAG flag B stream outside the file");
    m.pixels = mag_stream(file, header, le32(h + 24), le32(h + 28), "MAG pixel stream outside the file");

    uint64_t rows = (uint64_t)bottom - top + 1;
    for (uint64_t row = 0; row < rows; row++) {
        for (unsigned i = 0; i < flags_per_line; i++) {
            if (read_bit(&flag_a)) flags[i] ^= next_byte(&flag_b, "MAG flag B stream ends early");
            mag_unit(&m, row, i * 4, flags[i] >> 4);
            mag_unit(&m, row, i * 4 + 2, flags[i] & 15);
        }
        const uint8_t *line = mag_row(&m, row);
        for (unsigned dot = 0; dot < end_dot - first_dot; dot++) {
            unsigned x = first_dot + dot;
            if (x < left || x > right) continue; /* padding to whole flag bytes */
            uint8_t byte = line[dot / dots_per_byte];
            uint8_t colour = full_colour ? byte : (dot % 2 ? byte & 15 : byte >> 4);
            plot(s, x, top + row, colour, double_lines);
        }
    }
    free(flags);
    free(m.rows);
}

/* ---- Pi --------------------------------------------------------------- */

static uint32_t read_bits(BitReader *b, unsigned count)
{
    uint32_t v = 0;
    while (count--) v = v << 1 | read_bit(b);
    return v;
}

typedef struct {
    unsigned colours;
    uint8_t *recent; /* per left-hand colour, its colours newest first */
    uint64_t width, ring_size;
    uint8_t *ring;   /* the last ring_size dots, virtual lines included */
    uint64_t x, y;   /* where the next picture dot goes */
    int double_lines;
    Screen *screen;
} PiPicture;

/* How far down its left colour's list the next colour is: 1x, 00x, 010xx,
 * 011xxx for 16 colours; for 256, up to six 1s after the 0 widen the field. */
static unsigned read_colour_rank(BitReader *b, unsigned colours)
{
    if (read_bit(b)) return read_bit(b);
    if (colours == 16) {
        if (!read_bit(b)) return 2 + read_bit(b);
        if (!read_bit(b)) return 4 + read_bits(b, 2);
        return 8 + read_bits(b, 3);
    }
    unsigned ones = 0;
    while (ones < 6 && read_bit(b)) ones++;
    return (2u << ones) + read_bits(b, ones + 1);
}

static uint8_t read_colour(PiPicture *p, BitReader *b, uint8_t left)
{
    uint8_t *list = p->recent + (size_t)left * p->colours;
    unsigned rank = read_colour_rank(b, p->colours);
    uint8_t colour = list[rank];
    memmove(list + 1, list, rank);
    list[0] = colour;
    return colour;
}

static unsigned read_position(BitReader *b)
{
    unsigned code = read_bits(b, 2);
    return code < 3 ? code : 3 + read_bit(b);
}

/* Length in dot pairs: n 1s, a 0, then n bits added to 2^n. */
static uint64_t read_length(BitReader *b)
{
    unsigned ones = 0;
    while (read_bit(b))
        if (++ones > 32) fail("Pi length too long");
    return ((uint64_t)1 << ones) + read_bits(b, ones);
}

static uint8_t pi_dot(const PiPicture *p, uint64_t at) { return p->ring[at % p->ring_size]; }

/* Dot number `at` counts from the first of the two virtual lines. */
static void pi_put(PiPicture *p, uint64_t at, uint8_t colour)
{
    p->ring[at % p->ring_size] = colour;
    if (at < 2 * p->width) return;
    plot(p->screen, p->x, p->y, colour, p->double_lines);
    if (++p->x == p->width) { p->x = 0; p->y++; }
}

static uint64_t pi_copy_distance(const PiPicture *p, unsigned position, uint64_t at)
{
    switch (position) {
    case 0: return pi_dot(p, at - 1) == pi_dot(p, at - 2) ? 2 : 4;
    case 1: return p->width;
    case 2: return 2 * p->width;
    case 3: return p->width - 1; /* one line up, one dot right */
    default: return p->width + 1; /* one line up, one dot left */
    }
}

static void pi_default_palette(Screen *s)
{
    for (unsigned i = 0; i < s->entries; i++) {
        uint8_t *rgb = s->rgb + i * 3;
        if (s->entries == 16) {
            uint8_t on = i < 8 ? 0x77 : 0xFF;
            rgb[0] = i & 2 ? on : 0;
            rgb[1] = i & 4 ? on : 0;
            rgb[2] = i & 1 ? on : 0;
        } else {
            rgb[0] = (uint8_t)(((i >> 2) & 7) * 0x20);
            rgb[1] = (uint8_t)((i >> 5) * 0x20);
            rgb[2] = (uint8_t)((i & 3) * 0x40);
        }
    }
}

static void decode_pi(const Bytes *file, Screen *s)
{
    size_t comment_end = find_byte(file, 2, 0x1A, "Pi comment has no end");
    size_t at = find_byte(file, comment_end, 0x00, "Pi header missing") + 1;
    need(file, at, 10, "Pi header cut short");
    const uint8_t *h = file->data + at;
    unsigned mode = h[0], ratio_n = h[1], ratio_m = h[2], planes = h[3];
    if (planes != 4 && planes != 8) fail("Pi picture is neither 4 nor 8 planes");
    at += 10 + be16(h + 8); /* machine-dependent data skipped */
    need(file, at, 4, "Pi header cut short");
    uint64_t width = be16(file->data + at), height = be16(file->data + at + 2);
    at += 4;
    if (width == 0 || height == 0) fail("Pi picture has no dots");

    s->entries = 1u << planes;
    if (mode & 0x80) {
        pi_default_palette(s);
    } else {
        need(file, at, s->entries * 3, "Pi palette cut short");
        for (unsigned i = 0; i < s->entries * 3; i++) {
            uint8_t v = file->data[at + i];
            s->rgb[i] = planes == 4 ? level_to_8bit(v) : v;
        }
        at += s->entries * 3;
    }

    PiPicture p;
    p.colours = s->entries;
    p.recent = zeroed(p.colours, p.colours);
    for (unsigned left = 0; left < p.colours; left++)
        for (unsigned rank = 0; rank < p.colours; rank++)
            p.recent[left * p.colours + rank] = (uint8_t)((left - rank) & (p.colours - 1));
    p.width = width;
    p.ring_size = 2 * width + 8;
    p.ring = zeroed((size_t)p.ring_size, 1);
    p.x = p.y = 0;
    p.double_lines = ratio_m != 0 && ratio_n == 2 * ratio_m;
    p.screen = s;

    BitReader b = { file->data + at, file->size - at, 0, "Pi data ends early" };
    /* The first two colours only paint the two virtual lines above the picture. */
    uint8_t first = read_colour(&p, &b, 0);
    uint8_t second = read_colour(&p, &b, first);
    for (uint64_t i = 0; i < 2 * width; i++) pi_put(&p, i, i % 2 ? second : first);

    uint64_t dot = 2 * width, end = dot + width * height;
    int previous = -1;
    while (dot < end) {
        unsigned position = read_position(&b);
        if ((int)position == previous) {
            /* The same position twice running: colours follow, pair by pair. */
            for (;;) {
                pi_put(&p, dot, read_colour(&p, &b, pi_dot(&p, dot - 1)));
                if (++dot == end) break;
                pi_put(&p, dot, read_colour(&p, &b, pi_dot(&p, dot - 1)));
                if (++dot == end || !read_bit(&b)) break;
            }
            previous = -1;
            continue;
        }
        uint64_t count = read_length(&b) * 2;
        uint64_t distance = pi_copy_distance(&p, position, dot);
        if (distance == 0 || distance > dot) fail("Pi copy reaches outside the picture");
        for (; count && dot < end; count--, dot++) pi_put(&p, dot, pi_dot(&p, dot - distance));
        previous = (int)position;
    }
    free(p.ring);
    free(p.recent);
}

/* ---- main ------------------------------------------------------------- */

static void write_screen(const char *path, const Screen *s)
{
    uint8_t count[2] = { (uint8_t)(s->entries & 0xFF), (uint8_t)(s->entries >> 8) };
    const void *parts[] = { count, s->rgb, s->colour, s->drawn };
    size_t sizes[] = { 2, sizeof s->rgb, sizeof s->colour, sizeof s->drawn };
    write_output(path, parts, sizes, 4);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mag_pi_reference FILE OUT\n");
        return 2;
    }
    Bytes file = read_input("mag_pi_reference", argv[1]);
    static Screen screen;
    if (file.size >= 8 && memcmp(file.data, "MAKI02  ", 8) == 0)
        decode_mag(&file, &screen);
    else if (file.size >= 2 && memcmp(file.data, "Pi", 2) == 0)
        decode_pi(&file, &screen);
    else
        fail("neither a MAG nor a Pi picture");
    write_screen(argv[2], &screen);
    free((void *)file.data);
    return 0;
}
