/* A second, self-contained reader of PIC and MAKI01 pictures, written apart from
 * picvu's decoders so that the two can be checked against each other.
 *
 *   pic_maki_reference FILE OUT
 *
 * OUT receives the picture as the PC-98's 640x480 screen would show it:
 *   2 bytes   palette entries the picture defines, little-endian (0: direct colour)
 *   768 bytes R, G, B of entries 0..255 (0 where undefined)
 *   307200    colour numbers, rows top-down (0 where nothing is drawn or for direct colour)
 *   307200    drawn flags (1 drawn, 0 not)
 *   921600    R, G, B each dot shows (0 where nothing is drawn)
 * Bad or cut-short input exits 1 with a message and writes nothing.
 *
 * Readings chosen where the descriptions leave room:
 * - PIC: the type nibble is the low half of the machine byte, the mode the high half.
 *   Components narrower than 8 bits widen by repeating their bits (5 bits abcde become
 *   abcdeabc); an intensity bit joins each component as its lowest bit first.
 * - PIC: every direct-colour depth (12 bits and more) goes through the 128-colour cache,
 *   whose 7-bit numbers name table slots, not ages; new colours replace the least recently
 *   used slot, which at the start is slot 1 (slot 0 holds the newest, black, as all do).
 * - PIC: the PC-88VA's 8-bit codes GGGRRRBB are direct colours, read without the cache.
 * - PIC: the position is the comment's `/MM/` field XYxxxxyyyy (four hex digits each), else
 *   the generic header's x, y unless they are FFFF, else 0, 0. Other fields are skipped.
 * - PIC: a chain leaving the picture, or data ending before the last dot, is refused.
 * - MAKI01: palette bytes G, R, B with the level in the high nibble, as MAG's. Pixel data A
 *   holds the stored bytes of lines 0-199 and B those of lines 200-399 (each at most 64000
 *   bytes, 320 x 200); bytes past those the flags ask for are ignored. The picture is the
 *   whole 640 x 400 screen (flag A's 1000 bytes cover just that): any other display rectangle
 *   is refused. The screen mode's 200-line bit shows every line twice. */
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
    uint8_t shown[SCREEN_PIXELS * 3];
} Screen;

static unsigned be16(const uint8_t *p) { return (unsigned)p[0] << 8 | p[1]; }

/* A `bits` wide value spread over 0..255 by repeating its bits. */
static uint8_t widen(uint32_t value, unsigned bits)
{
    if (bits >= 8) return (uint8_t)(value >> (bits - 8));
    uint32_t out = 0;
    unsigned filled = 0;
    for (; filled < 8; filled += bits) out = out << bits | value;
    return (uint8_t)(out >> (filled - 8));
}

/* One picture dot at a screen position; 200-line pictures show every line twice. */
static void plot(Screen *s, uint64_t x, uint64_t y, const uint8_t rgb[3], uint8_t colour, int double_lines)
{
    unsigned copies = double_lines ? 2 : 1;
    for (unsigned i = 0; i < copies; i++) {
        uint64_t row = y * copies + i;
        if (x >= SCREEN_W || row >= SCREEN_H) continue;
        size_t at = (size_t)row * SCREEN_W + (size_t)x;
        s->colour[at] = colour;
        s->drawn[at] = 1;
        memcpy(s->shown + at * 3, rgb, 3);
    }
}

/* ---- PIC -------------------------------------------------------------- */

typedef struct {
    const uint8_t *data;
    size_t size;
    uint64_t bit;
} BitReader;

static uint32_t read_bits(BitReader *b, unsigned count)
{
    uint32_t v = 0;
    while (count--) {
        if (b->bit / 8 >= b->size) fail("PIC data ends early");
        v = v << 1 | ((b->data[b->bit / 8] >> (7 - b->bit % 8)) & 1);
        b->bit++;
    }
    return v;
}

/* How a colour code is laid out: component widths in stored order G, R, B (R, G, B
 * where red comes first) and an intensity bit after them. */
typedef struct {
    unsigned green, red, blue, intensity;
    int red_first;
} ColourLayout;

static void read_rgb(BitReader *b, const ColourLayout *l, uint8_t rgb[3])
{
    uint32_t r, g;
    if (l->red_first) {
        r = read_bits(b, l->red);
        g = read_bits(b, l->green);
    } else {
        g = read_bits(b, l->green);
        r = read_bits(b, l->red);
    }
    uint32_t bl = read_bits(b, l->blue);
    unsigned rw = l->red, gw = l->green, bw = l->blue;
    if (l->intensity) {
        uint32_t i = read_bits(b, 1);
        r = r << 1 | i; g = g << 1 | i; bl = bl << 1 | i;
        rw++; gw++; bw++;
    }
    rgb[0] = widen(r, rw);
    rgb[1] = widen(g, gw);
    rgb[2] = widen(bl, bw);
}

typedef struct {
    unsigned depth;          /* bits of a colour code */
    int indexed;             /* codes are palette numbers */
    int uncached;            /* direct colours read without the colour cache */
    ColourLayout palette;    /* layout of a palette entry */
    ColourLayout direct;     /* layout of a direct colour code */
    int has_position;        /* the generic header's x, y follow the size */
    unsigned palette_bits;   /* generic: component width read from the header */
} PicKind;

static ColourLayout grb(unsigned g, unsigned r, unsigned b, unsigned i)
{
    ColourLayout l = { g, r, b, i, 0 };
    return l;
}

/* What the machine type and depth make of the picture's codes. */
static PicKind pic_kind(unsigned type, unsigned depth)
{
    PicKind k;
    memset(&k, 0, sizeof k);
    k.depth = depth;
    switch (type) {
    case 0x0: /* X68000: palette words and direct colours GGGGGRRRRRBBBBB[I] */
        if (depth == 4 || depth == 8) { k.indexed = 1; k.palette = grb(5, 5, 5, 1); }
        else if (depth == 15) k.direct = grb(5, 5, 5, 0);
        else if (depth == 16) k.direct = grb(5, 5, 5, 1);
        else fail("PIC depth not defined for the X68000");
        return k;
    case 0x1: /* PC-88VA */
        if (depth == 8) { k.direct = grb(3, 3, 2, 0); k.uncached = 1; }
        else if (depth == 12) k.direct = grb(4, 4, 4, 0);
        else if (depth == 16) k.direct = grb(6, 5, 5, 0);
        else fail("PIC depth not defined for the PC-88VA");
        return k;
    case 0x2: /* FM TOWNS */
        if (depth != 15) fail("PIC depth not defined for the FM TOWNS");
        k.direct = grb(5, 5, 5, 0);
        return k;
    case 0x3: /* Macintosh: red first */
        if (depth != 15) fail("PIC depth not defined for the Macintosh");
        k.direct = grb(5, 5, 5, 0);
        k.direct.red_first = 1;
        return k;
    case 0xF: /* generic */
        k.has_position = 1;
        if (depth == 4 || depth == 8) k.indexed = 1;
        else if (depth == 12) k.direct = grb(4, 4, 4, 0);
        else if (depth == 15) k.direct = grb(5, 5, 5, 0);
        else if (depth == 16) k.direct = grb(5, 5, 5, 1);
        else if (depth == 24) k.direct = grb(8, 8, 8, 0);
        else fail("PIC depth not defined for the generic type");
        return k;
    default:
        fail("PIC machine type unknown");
        return k;
    }
}

static int hex_digit(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* The `/MM/` fields at the comment's start: XY gives the place; the fields run to ':'. */
static int mm_position(const uint8_t *comment, size_t length, unsigned *x, unsigned *y)
{
    if (length < 4 || memcmp(comment, "/MM/", 4) != 0) return 0;
    size_t at = 4;
    while (at < length && comment[at] != ':') {
        size_t end = at;
        while (end < length && comment[end] != '/') end++;
        if (end - at == 10 && comment[at] == 'X' && comment[at + 1] == 'Y') {
            unsigned v[8];
            int ok = 1;
            for (int i = 0; i < 8; i++) {
                int d = hex_digit(comment[at + 2 + i]);
                ok &= d >= 0;
                v[i] = d < 0 ? 0 : (unsigned)d;
            }
            if (ok) {
                *x = v[0] << 12 | v[1] << 8 | v[2] << 4 | v[3];
                *y = v[4] << 12 | v[5] << 8 | v[6] << 4 | v[7];
                return 1;
            }
        }
        at = end + 1;
    }
    return 0;
}

/* Run length: n 1s, a 0, then n + 1 bits added to 2^(n+1) - 1. */
static uint64_t read_length(BitReader *b)
{
    unsigned ones = 0;
    while (read_bits(b, 1))
        if (++ones > 40) fail("PIC length too long");
    return ((uint64_t)2 << ones) - 1 + read_bits(b, ones + 1);
}

/* The colour cache: 128 slots in a ring ordered by use. */
typedef struct {
    uint32_t colour[128];
    unsigned newer[128], older[128];
    unsigned newest;
} ColourCache;

static void cache_start(ColourCache *c)
{
    for (unsigned i = 0; i < 128; i++) {
        c->colour[i] = 0;
        c->newer[i] = (i + 1) % 128;
        c->older[i] = (i + 127) % 128;
    }
    c->newest = 0;
}

static uint32_t cache_take(ColourCache *c, unsigned slot)
{
    if (slot != c->newest) {
        c->newer[c->older[slot]] = c->newer[slot];
        c->older[c->newer[slot]] = c->older[slot];
        unsigned oldest = c->newer[c->newest];
        c->older[oldest] = slot;
        c->newer[slot] = oldest;
        c->newer[c->newest] = slot;
        c->older[slot] = c->newest;
        c->newest = slot;
    }
    return c->colour[slot];
}

static void cache_add(ColourCache *c, uint32_t colour)
{
    c->newest = c->newer[c->newest]; /* the oldest slot */
    c->colour[c->newest] = colour;
}

typedef struct {
    PicKind kind;
    ColourCache cache;
    BitReader bits;
    uint64_t width, height;
    uint32_t *change; /* per dot: colour + 1 where the colour changes, 0 elsewhere */
} PicPicture;

static uint32_t pack_rgb(const uint8_t rgb[3]) { return (uint32_t)rgb[0] << 16 | rgb[1] << 8 | rgb[2]; }

/* An indexed code, or a direct colour packed as RGB. */
static uint32_t pic_read_colour(PicPicture *p)
{
    if (p->kind.indexed) return read_bits(&p->bits, p->kind.depth);
    uint8_t rgb[3];
    if (p->kind.uncached) {
        read_rgb(&p->bits, &p->kind.direct, rgb);
        return pack_rgb(rgb);
    }
    if (read_bits(&p->bits, 1)) return cache_take(&p->cache, read_bits(&p->bits, 7));
    read_rgb(&p->bits, &p->kind.direct, rgb);
    cache_add(&p->cache, pack_rgb(rgb));
    return pack_rgb(rgb);
}

/* The same colour carried down: 01 down-left, 10 down, 11 down-right, 0010 two left,
 * 0011 two right, 000 ends. */
static void pic_read_chain(PicPicture *p, uint64_t x, uint64_t y, uint32_t colour)
{
    if (!read_bits(&p->bits, 1)) return;
    for (;;) {
        int64_t dx;
        switch (read_bits(&p->bits, 2)) {
        case 1: dx = -1; break;
        case 2: dx = 0; break;
        case 3: dx = 1; break;
        default:
            if (!read_bits(&p->bits, 1)) return;
            dx = read_bits(&p->bits, 1) ? 2 : -2;
        }
        if ((dx < 0 && x < (uint64_t)-dx) || x + dx >= p->width || y + 1 >= p->height)
            fail("PIC chain leaves the picture");
        x += dx;
        y++;
        p->change[y * p->width + x] = colour + 1;
    }
}

static void decode_pic(const Bytes *file, Screen *s)
{
    size_t comment_end = 3;
    while (comment_end < file->size && file->data[comment_end] != 0x1A) comment_end++;
    if (comment_end == file->size) fail("PIC comment has no end");
    size_t at = comment_end + 1;
    while (at < file->size && file->data[at] != 0) at++;
    at += 2; /* the end of the dummy bytes, then the reserved byte */
    if (at + 7 > file->size) fail("PIC header cut short");
    unsigned place_x = 0, place_y = 0;
    int placed = mm_position(file->data + 3, comment_end - 3, &place_x, &place_y);

    PicPicture p;
    p.bits.data = file->data + at;
    p.bits.size = file->size - at;
    p.bits.bit = 0;
    unsigned machine = read_bits(&p.bits, 8);
    unsigned depth = read_bits(&p.bits, 16);
    p.kind = pic_kind(machine & 15, depth);
    p.width = read_bits(&p.bits, 16);
    p.height = read_bits(&p.bits, 16);
    if (p.width == 0 || p.height == 0) fail("PIC picture has no dots");
    if (p.width * p.height > (uint64_t)1 << 26) fail("PIC picture too large for this reader");
    if (p.kind.has_position) {
        unsigned x = read_bits(&p.bits, 16), y = read_bits(&p.bits, 16);
        read_bits(&p.bits, 16); /* dot ratio */
        if (!placed && x != 0xFFFF && y != 0xFFFF) { place_x = x; place_y = y; }
    }

    s->entries = p.kind.indexed ? 1u << depth : 0;
    if (p.kind.indexed) {
        ColourLayout layout = p.kind.palette;
        if (p.kind.has_position) {
            unsigned bits = read_bits(&p.bits, 8);
            if (bits == 0 || bits > 8) fail("PIC palette component width out of range");
            layout = grb(bits, bits, bits, 0);
        }
        for (unsigned i = 0; i < s->entries; i++) read_rgb(&p.bits, &layout, s->rgb + i * 3);
    }

    cache_start(&p.cache);
    p.change = zeroed((size_t)(p.width * p.height), sizeof *p.change);
    uint64_t dots = p.width * p.height;
    /* The colour starts black at the dot before the first; each length steps to the
     * next change. */
    uint64_t position = (uint64_t)-1;
    for (;;) {
        uint64_t length = read_length(&p.bits);
        if (length >= dots - position) break;
        position += length;
        uint32_t colour = pic_read_colour(&p);
        p.change[position] = colour + 1;
        pic_read_chain(&p, position % p.width, position / p.width, colour);
    }

    uint32_t colour = 0;
    for (uint64_t i = 0; i < dots; i++) {
        if (p.change[i]) colour = p.change[i] - 1;
        uint8_t rgb[3] = { (uint8_t)(colour >> 16), (uint8_t)(colour >> 8), (uint8_t)colour };
        if (p.kind.indexed) memcpy(rgb, s->rgb + colour * 3, 3);
        plot(s, place_x + i % p.width, place_y + i / p.width, rgb,
             p.kind.indexed ? (uint8_t)colour : 0, 0);
    }
    free(p.change);
}

/* ---- MAKI01 ----------------------------------------------------------- */

enum { MAKI_HEADER = 48, MAKI_PALETTE = 48, MAKI_FLAG_A = 1000 };

static void decode_maki(const Bytes *file, Screen *s)
{
    if (file->size < MAKI_HEADER + MAKI_PALETTE + MAKI_FLAG_A) fail("MAKI01 header cut short");
    const uint8_t *h = file->data + 32;
    uint64_t flag_b_size = be16(h), pixels_a_size = be16(h + 2), pixels_b_size = be16(h + 4);
    unsigned extension = be16(h + 6);
    unsigned x0 = be16(h + 8), y0 = be16(h + 10), x1 = be16(h + 12), y1 = be16(h + 14);
    if (x0 != 0 || y0 != 0 || x1 != 640 || y1 != 400) fail("MAKI01 picture is not the 640 x 400 screen");
    unsigned width = 640, height = 400, row_bytes = width / 2, blocks = MAKI_FLAG_A * 8;
    size_t flag_b_at = MAKI_HEADER + MAKI_PALETTE + MAKI_FLAG_A;
    if (flag_b_size + pixels_a_size + pixels_b_size > file->size - flag_b_at) fail("MAKI01 streams cut short");

    s->entries = 16;
    for (unsigned i = 0; i < 16; i++) {
        const uint8_t *g_r_b = file->data + MAKI_HEADER + i * 3;
        s->rgb[i * 3] = (uint8_t)((g_r_b[1] >> 4) * 0x11);
        s->rgb[i * 3 + 1] = (uint8_t)((g_r_b[0] >> 4) * 0x11);
        s->rgb[i * 3 + 2] = (uint8_t)((g_r_b[2] >> 4) * 0x11);
    }

    /* Flag A marks the 4x4-byte blocks flag B describes; each of flag B's nibbles says
     * which bytes of one block row come from the pixel data. */
    const uint8_t *flag_a = file->data + MAKI_HEADER + MAKI_PALETTE;
    const uint8_t *flag_b = file->data + flag_b_at;
    const uint8_t *pixels[2] = { flag_b + flag_b_size, flag_b + flag_b_size + pixels_a_size };
    uint64_t pixels_size[2] = { pixels_a_size, pixels_b_size }, p_used[2] = { 0, 0 };
    size_t b_used = 0;
    uint8_t *stored = zeroed((size_t)row_bytes * height, 1); /* 1 where a byte is stored */
    for (unsigned block = 0; block < blocks; block++) {
        if (!(flag_a[block / 8] >> (7 - block % 8) & 1)) continue;
        if (b_used + 2 > flag_b_size) fail("MAKI01 flag B ends early");
        unsigned nibbles = be16(flag_b + b_used);
        b_used += 2;
        unsigned bx = block % (row_bytes / 4) * 4, by = block / (row_bytes / 4) * 4;
        for (unsigned r = 0; r < 4; r++)
            for (unsigned c = 0; c < 4; c++)
                stored[(size_t)(by + r) * row_bytes + bx + c] = nibbles >> (15 - r * 4 - c) & 1;
    }

    unsigned gap = file->data[6] == 'B' ? 4 : 2; /* rows up each row is XORed with */
    uint8_t *bytes = zeroed((size_t)row_bytes * height, 1);
    for (size_t i = 0; i < (size_t)row_bytes * height; i++) {
        if (stored[i]) {
            unsigned half = i >= (size_t)row_bytes * 200; /* pixel data A above line 200, B below */
            if (p_used[half] == pixels_size[half]) fail("MAKI01 pixel data ends early");
            bytes[i] = pixels[half][p_used[half]++];
        }
        if (i >= (size_t)gap * row_bytes) bytes[i] ^= bytes[i - (size_t)gap * row_bytes];
    }

    int double_lines = extension & 1;
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++) {
            uint8_t byte = bytes[(size_t)y * row_bytes + x / 2];
            uint8_t colour = x % 2 ? byte & 15 : byte >> 4;
            plot(s, x0 + x, y0 + y, s->rgb + colour * 3, colour, double_lines);
        }
    free(bytes);
    free(stored);
}

/* ---- main ------------------------------------------------------------- */

static void write_screen(const char *path, const Screen *s)
{
    uint8_t count[2] = { (uint8_t)(s->entries & 0xFF), (uint8_t)(s->entries >> 8) };
    const void *parts[] = { count, s->rgb, s->colour, s->drawn, s->shown };
    size_t sizes[] = { 2, sizeof s->rgb, sizeof s->colour, sizeof s->drawn, sizeof s->shown };
    write_output(path, parts, sizes, 5);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: pic_maki_reference FILE OUT\n");
        return 2;
    }
    Bytes file = read_input("pic_maki_reference", argv[1]);
    static Screen screen;
    if (file.size >= 8 && (memcmp(file.data, "MAKI01A ", 8) == 0 || memcmp(file.data, "MAKI01B ", 8) == 0))
        decode_maki(&file, &screen);
    else if (file.size >= 3 && memcmp(file.data, "PIC", 3) == 0)
        decode_pic(&file, &screen);
    else
        fail("neither a PIC nor a MAKI01 picture");
    write_screen(argv[2], &screen);
    free((void *)file.data);
    return 0;
}
