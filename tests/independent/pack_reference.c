/* A second, self-contained reader of graphics packs (TOV) and sound packs
 * (ROZ), written from docs/formats.md alone so that tests can hold the
 * tools' own readers against it.
 *
 *   pack_reference PACK N OUT
 *
 * Graphics pack, image record N (records counted from 0 in file order):
 *   OUT gets 307200 colour numbers (640x480, rows top-down, 0 where the
 *   record draws nothing), then 307200 drawn flags (1 drawn, 0 not).
 * Sound pack, record N: OUT gets its signed 8-bit sample points, ADPCM
 *   decoded.
 * A pack that breaks any rule of the format exits 1 with a message. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference_input.h"

enum { SCREEN_W = 640, SCREEN_H = 480, SCREEN_PIXELS = SCREEN_W * SCREEN_H };

typedef struct {
    const uint8_t *data;
    size_t size, at;
} Reader;

static void need(const Reader *r, size_t count, const char *what)
{
    if (count > r->size - r->at) fail(what);
}
static unsigned read_u8(Reader *r, const char *what)
{
    need(r, 1, what);
    return r->data[r->at++];
}
static unsigned read_u16(Reader *r, const char *what)
{
    unsigned lo = read_u8(r, what);
    return lo | read_u8(r, what) << 8;
}
static unsigned u16_at(const uint8_t *p) { return p[0] | (unsigned)p[1] << 8; }
static int s16_at(const uint8_t *p)
{
    unsigned v = u16_at(p);
    return v < 0x8000 ? (int)v : (int)v - 0x10000;
}
static uint32_t u32_at(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* ---- the encoded image stream ------------------------------------------ */

typedef struct {
    Reader in;
    uint8_t table[32];
    int held;                 /* held high half of a nibble byte, -1 when none */
    int x1, y1, x2, y2;       /* the record's rectangle */
    uint8_t colour[SCREEN_PIXELS];
    uint8_t drawn[SCREEN_PIXELS];
    uint32_t band_start, band_size; /* in pixels */
} Stream;

enum Operand { LOW, HIGH, RAW };

static unsigned read_nibble(Stream *s)
{
    if (s->held >= 0) {
        unsigned v = (unsigned)s->held;
        s->held = -1;
        return v;
    }
    unsigned byte = read_u8(&s->in, "stream ends inside an item");
    s->held = (int)(byte >> 4);
    return byte & 15;
}

static uint8_t read_colour(Stream *s, enum Operand how)
{
    switch (how) {
    case LOW: return s->table[read_nibble(s)];
    case HIGH: return s->table[16 + read_nibble(s)];
    default: return (uint8_t)read_u8(&s->in, "stream ends inside an item");
    }
}

static void draw(Stream *s, uint32_t p, uint8_t colour)
{
    uint32_t at = s->band_start + p;
    int x = (int)(at % SCREEN_W), y = (int)(at / SCREEN_W);
    if (x < s->x1 || x > s->x2 || y < s->y1 || y > s->y2) fail("stream draws outside its rectangle");
    s->colour[at] = colour;
    s->drawn[at] = 1;
}

/* A pixel the band has already drawn; anything else is a damaged stream. */
static uint8_t drawn_pixel(const Stream *s, uint32_t p, const char *what)
{
    if (!s->drawn[s->band_start + p]) fail(what);
    return s->colour[s->band_start + p];
}

static void make_room(const Stream *s, uint32_t p, uint64_t pairs)
{
    if (p + 2 * pairs > s->band_size) fail("item runs past its band");
}

static const uint32_t copy_distance[16] = { 2, 4, 8, 16, 638, 639, 640, 641, 642,
                                            1278, 1279, 1280, 1281, 1282, 2560, 5120 };

static uint32_t copy_run(Stream *s, unsigned selector)
{
    if (selector <= 7) return selector + 1;
    if (selector == 8) return 9 + 2 * read_nibble(s);
    if (selector == 9) return 10 + 2 * read_nibble(s);
    if (selector == 10) return 41 + 2 * read_u8(&s->in, "stream ends inside an item");
    if (selector == 11) return 42 + 2 * read_u8(&s->in, "stream ends inside an item");
    uint32_t word = read_u16(&s->in, "stream ends inside an item");
    if (word < 553) fail("copy word below 553");
    return word;
}

static uint32_t copy(Stream *s, uint32_t p, unsigned code)
{
    uint32_t distance = copy_distance[code / 13];
    uint32_t run = copy_run(s, code % 13);
    make_room(s, p, run);
    if (p < distance) fail("copy reaches before its band");
    for (uint32_t j = 0; j < 2 * run; j++)
        draw(s, p + j, drawn_pixel(s, p + j - distance, "copy reads a pixel its band has not drawn"));
    return run;
}

/* A pair told by its left (upper == 0) or upper neighbour pair. */
static void neighbour_form(Stream *s, uint32_t p, unsigned form, int upper)
{
    uint32_t back = upper ? SCREEN_W : 2;
    if (p < back) fail(upper ? "upper form in its band's first line" : "left form at its band's first pair");
    uint32_t n = p - back;
    const char *undrawn = "form names a pixel its band has not drawn";
    uint8_t left, right;
    if (form <= 2) {
        uint8_t nl = form != 1 ? drawn_pixel(s, n, undrawn) : 0;
        uint8_t nr = form != 0 ? drawn_pixel(s, n + 1, undrawn) : 0;
        left = form == 0 ? nl : nr;
        right = form == 1 ? nr : nl;
    } else {
        enum Operand how = (enum Operand)((form - 3) % 3);
        unsigned group = (form - 3) / 3; /* NL X, NR X, X NR, X NL */
        uint8_t neighbour = drawn_pixel(s, group == 0 || group == 3 ? n : n + 1, undrawn);
        uint8_t x = read_colour(s, how);
        left = group <= 1 ? neighbour : x;
        right = group <= 1 ? x : neighbour;
    }
    draw(s, p, left);
    draw(s, p + 1, right);
}

/* One item from the cursor p; returns the pairs it covers. */
static uint32_t item(Stream *s, uint32_t p, unsigned code)
{
    if (code <= 0xCF) return copy(s, p, code);
    make_room(s, p, 1);
    if (code <= 0xDE) { neighbour_form(s, p, code - 0xD0, 0); return 1; }
    if (code <= 0xED) { neighbour_form(s, p, code - 0xDF, 1); return 1; }
    if (code <= 0xF1) {
        unsigned packed = read_u8(&s->in, "stream ends inside an item");
        unsigned left_high = code == 0xEF || code == 0xF1, right_high = code >= 0xF0;
        draw(s, p, s->table[left_high * 16 + (packed & 15)]);
        draw(s, p + 1, s->table[right_high * 16 + (packed >> 4)]);
        return 1;
    }
    switch (code) {
    case 0xF2: {
        uint8_t left = read_colour(s, RAW);
        draw(s, p, left);
        draw(s, p + 1, read_colour(s, RAW));
        return 1;
    }
    case 0xF3: {
        uint32_t n = read_u8(&s->in, "stream ends inside an item");
        if (n == 0) fail("short skip of 0 pairs");
        make_room(s, p, n);
        return n;
    }
    case 0xF4: {
        uint32_t w = read_u16(&s->in, "stream ends inside an item");
        if (w % 2 || w < 512) fail("long skip not an even count of 512 pixels or more");
        make_room(s, p, w / 2);
        return w / 2;
    }
    case 0xF5: case 0xF6: case 0xF7:
        draw(s, p, read_colour(s, (enum Operand)(code - 0xF5)));
        return 1;
    case 0xF8: case 0xF9: case 0xFA:
        draw(s, p + 1, read_colour(s, (enum Operand)(code - 0xF8)));
        return 1;
    case 0xFB: case 0xFC: case 0xFD: {
        uint8_t c = read_colour(s, (enum Operand)(code - 0xFB));
        draw(s, p, c);
        draw(s, p + 1, c);
        return 1;
    }
    default: fail("code FE in a stream");
    }
    return 0;
}

static void decode_band(Stream *s, unsigned band)
{
    s->band_start = band * 100u * SCREEN_W;
    s->band_size = (band < 4 ? 100u : 80u) * SCREEN_W;
    s->held = -1;
    uint32_t p = 0;
    for (;;) {
        unsigned code = read_u8(&s->in, "stream ends before its fifth band end");
        if (code == 0xFF) break;
        p += 2 * item(s, p, code);
    }
    if (s->held > 0) fail("band ends holding a nibble other than 0");
}

static void decode_stream(Stream *s)
{
    need(&s->in, 32, "stream shorter than its colour table");
    memcpy(s->table, s->in.data, 32);
    s->in.at = 32;
    for (int i = 0; i < 32; i++)
        for (int j = 0; j < i; j++)
            if (s->table[i] == s->table[j]) fail("colour table repeats a colour");
    for (unsigned band = 0; band < 5; band++) decode_band(s, band);
    if (s->in.at != s->in.size) fail("stream does not end where record_param begins");
}

/* ---- the graphics pack ---------------------------------------------------- */

typedef struct {
    unsigned kind;
    size_t header_at, stream_at, stream_size;
} Record;

/* A name list is names ending in ':' or ';', then one zero byte; a difference
 * record holds two lists. */
static void check_names(const uint8_t *names, size_t size, unsigned lists)
{
    unsigned zeros = 0;
    for (size_t i = 0; i < size; i++) zeros += names[i] == 0;
    if (size == 0 || names[size - 1] != 0 || zeros != lists) fail("record names malformed");
}

static Record walk_graphics_pack(const uint8_t *data, size_t size, unsigned long wanted)
{
    Reader r = { data, size, 0 };
    need(&r, 42, "graphics pack header cut short");
    unsigned description = u16_at(data + 40);
    r.at = 42;
    if (description < 1) fail("description length 0");
    need(&r, description, "description cut short");
    if (data[42 + description - 1] != 0) fail("description does not end in a zero byte");
    r.at += description;

    Record found = { 99, 0, 0, 0 };
    for (unsigned long index = 0; r.at < size; index++) {
        Record rec = { data[r.at], r.at, 0, 0 };
        const uint8_t *h = data + r.at;
        if (rec.kind == 0) {
            need(&r, 7, "palette record header cut short");
            unsigned names = u16_at(h + 1), offset = u16_at(h + 3), length = u16_at(h + 5);
            if (offset % 3 || offset / 3 > 255 || length % 3 || length > 768) fail("palette record range malformed");
            need(&r, 7 + (size_t)names + length, "palette record cut short");
            check_names(h + 7, names, 1);
            r.at += 7 + (size_t)names + length;
        } else if (rec.kind <= 3) {
            need(&r, 13, "image record header cut short");
            unsigned names = u16_at(h + 1), length = u16_at(h + 3);
            int x1 = s16_at(h + 5), y1 = s16_at(h + 7), x2 = s16_at(h + 9), y2 = s16_at(h + 11);
            if (length < 2) fail("image record data shorter than record_param");
            if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || x2 >= SCREEN_W || y2 >= SCREEN_H)
                fail("image record rectangle outside the screen");
            need(&r, 13 + (size_t)names + length, "image record cut short");
            check_names(h + 13, names, rec.kind == 3 ? 2 : 1);
            rec.stream_at = r.at + 13 + names;
            rec.stream_size = length - 2;
            r.at += 13 + (size_t)names + length;
        } else {
            fail("record of unknown kind");
        }
        if (index == wanted) found = rec;
    }
    if (found.kind == 99) fail("no such record");
    if (found.kind == 0) fail("that record is a palette record");
    return found;
}

static void write_all(const char *path, const void *bytes, size_t size, FILE **f)
{
    if (!*f) *f = fopen(path, "wb");
    if (!*f || fwrite(bytes, 1, size, *f) != size) {
        fprintf(stderr, "pack_reference: %s: cannot write\n", path);
        exit(1);
    }
}

static void finish(const char *path, FILE *f)
{
    if (!f) f = fopen(path, "wb");
    if (!f || fclose(f) != 0) {
        fprintf(stderr, "pack_reference: %s: cannot write\n", path);
        exit(1);
    }
}

static void graphics_record(const uint8_t *data, size_t size, unsigned long n, const char *out)
{
    Record rec = walk_graphics_pack(data, size, n);
    static Stream s;
    const uint8_t *h = data + rec.header_at;
    s.in.data = data + rec.stream_at;
    s.in.size = rec.stream_size;
    s.in.at = 0;
    s.x1 = s16_at(h + 5); s.y1 = s16_at(h + 7); s.x2 = s16_at(h + 9); s.y2 = s16_at(h + 11);
    decode_stream(&s);
    FILE *f = NULL;
    write_all(out, s.colour, SCREEN_PIXELS, &f);
    write_all(out, s.drawn, SCREEN_PIXELS, &f);
    finish(out, f);
}

/* ---- the sound pack and ADPCM ------------------------------------------------ */

static const int step_table[49] = {
    16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118,
    130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
    724, 796, 875, 963, 1060, 1166, 1282, 1411, 1552
};
static const int index_adjustment[16] = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

typedef struct {
    int predictor, step_index;
} Adpcm;

static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

static uint8_t adpcm_point(Adpcm *a, unsigned code)
{
    int step = step_table[a->step_index];
    int diff = (int)(((code & 7) + 1) * (unsigned)step >> 3);
    a->step_index = clamp(a->step_index + index_adjustment[code], 0, 48);
    if (code & 8) diff = -diff;
    a->predictor = clamp(a->predictor + diff, -128, 127);
    return (uint8_t)~(unsigned)a->predictor;
}

static void sound_record(const uint8_t *data, size_t size, unsigned long n, const char *out)
{
    Reader r = { data, size, 0 };
    need(&r, 40, "sound pack header cut short");
    r.at = 40;
    size_t found_at = 0, found_size = 0;
    unsigned found_format = 99;
    for (unsigned long index = 0; r.at < size; index++) {
        need(&r, 23, "sound record header cut short");
        unsigned format = data[r.at];
        uint32_t length = u32_at(data + r.at + 19);
        if (format > 3) fail("sound record of unsupported format");
        r.at += 23;
        need(&r, length, "sound record data cut short");
        if (index == n) { found_at = r.at; found_size = length; found_format = format; }
        r.at += length;
    }
    if (found_format == 99) fail("no such record");

    FILE *f = NULL;
    const uint8_t *sample = data + found_at;
    if (found_format & 1) {
        Adpcm a = { 0, 0 };
        for (size_t i = 0; i < found_size; i++) {
            uint8_t points[2];
            points[0] = adpcm_point(&a, sample[i] & 15); /* the low code comes first */
            points[1] = adpcm_point(&a, sample[i] >> 4);
            write_all(out, points, 2, &f);
        }
    } else if (found_size) {
        write_all(out, sample, found_size, &f);
    }
    finish(out, f);
}

/* ---- main -------------------------------------------------------------------- */

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: pack_reference PACK N OUT\n");
        return 2;
    }
    char *end;
    unsigned long n = strtoul(argv[2], &end, 10);
    if (!*argv[2] || *end || argv[2][0] == '-') {
        fprintf(stderr, "pack_reference: record number '%s' is not a number\n", argv[2]);
        return 2;
    }
    Bytes file = read_input("pack_reference", argv[1]);
    const uint8_t *data = file.data;
    size_t size = file.size;
    if (size >= 3 && memcmp(data, "TOV", 3) == 0)
        graphics_record(data, size, n, argv[3]);
    else if (size >= 3 && memcmp(data, "ROZ", 3) == 0)
        sound_record(data, size, n, argv[3]);
    else
        fail("neither a graphics pack nor a sound pack");
    free((void *)file.data);
    return 0;
}
