#include "hand_made.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

int failures;
static const char *program, *work;

void add(File *f, const void *bytes, size_t n)
{
    memcpy(f->bytes + f->size, bytes, n);
    f->size += n;
}
void add_byte(File *f, unsigned v) { f->bytes[f->size++] = (uint8_t)v; }
void add_text(File *f, const char *s) { add(f, s, strlen(s)); }
void add_le16(File *f, unsigned v) { add_byte(f, v & 0xFF); add_byte(f, v >> 8); }
void add_le32(File *f, uint32_t v) { add_le16(f, v & 0xFFFF); add_le16(f, v >> 16); }
void add_zeros(File *f, size_t n) { memset(f->bytes + f->size, 0, n); f->size += n; }

void start_checks(int argc, char **argv, const char *test_name)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s PROGRAM WORK_DIR\n", test_name);
        exit(2);
    }
    program = argv[1];
    work = argv[2];
}

int run_reader(const char *name, const File *f, const char *choice, uint8_t *out, size_t capacity,
               size_t *out_size)
{
    char in[1024], dump[1024], command[4096];
    snprintf(in, sizeof in, "%s/%s.in", work, name);
    snprintf(dump, sizeof dump, "%s/%s.out", work, name);
    FILE *w = fopen(in, "wb");
    if (!w || fwrite(f->bytes, 1, f->size, w) != f->size || fclose(w) != 0) {
        fprintf(stderr, "%s: cannot write %s\n", name, in);
        exit(2);
    }
    remove(dump);
    if (choice)
        snprintf(command, sizeof command, "'%s' '%s' %s '%s'", program, in, choice, dump);
    else
        snprintf(command, sizeof command, "'%s' '%s' '%s'", program, in, dump);
    int status = system(command);
    *out_size = 0;
    FILE *r = fopen(dump, "rb");
    if (r) {
        uint8_t rest[4096];
        size_t more;
        *out_size = fread(out, 1, capacity, r);
        while ((more = fread(rest, 1, sizeof rest, r)) > 0) *out_size += more;
        fclose(r);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void check_file_refused(const char *name, const File *f, const char *choice)
{
    uint8_t first;
    size_t size;
    int code = run_reader(name, f, choice, &first, 1, &size);
    if (code != 1 || size != 0) {
        printf("FAIL %s: exit %d and %zu bytes written, expected exit 1 and nothing\n", name, code, size);
        failures++;
        return;
    }
    printf("ok   %s (refused)\n", name);
}

enum { SCREEN_W = 640, SCREEN_PIXELS = 640 * 480, NUMBERS_AT = 2 + 768,
       DRAWN_AT = NUMBERS_AT + SCREEN_PIXELS, SHOWN_AT = DRAWN_AT + SCREEN_PIXELS };

static void print_difference(const char *name, size_t i, unsigned got, unsigned want, const uint8_t *dump,
                             const uint8_t *expected)
{
    if (i < 2) {
        printf("FAIL %s: palette entries %u, expected %u\n", name, dump[0] | dump[1] << 8,
               expected[0] | expected[1] << 8);
    } else if (i < NUMBERS_AT) {
        printf("FAIL %s: palette entry %zu component %zu is %02X, expected %02X\n", name, (i - 2) / 3,
               (i - 2) % 3, got, want);
    } else {
        size_t p = i < SHOWN_AT ? (i - NUMBERS_AT) % SCREEN_PIXELS : (i - SHOWN_AT) / 3;
        const char *what = i < DRAWN_AT ? "colour" : i < SHOWN_AT ? "drawn flag" : "shown component";
        printf("FAIL %s: %s at (%zu,%zu) is %02X, expected %02X\n", name, what, p % SCREEN_W, p / SCREEN_W,
               got, want);
    }
}

void check_screen_dump(const char *name, const File *f, const uint8_t *expected, size_t size)
{
    static uint8_t dump[SHOWN_AT + 3 * SCREEN_PIXELS];
    size_t written;
    int code = run_reader(name, f, NULL, dump, sizeof dump, &written);
    if (code != 0 || written != size) {
        printf("FAIL %s: exit %d, %zu bytes written\n", name, code, written);
        failures++;
        return;
    }
    for (size_t i = 0; i < size; i++) {
        if (dump[i] == expected[i]) continue;
        print_difference(name, i, dump[i], expected[i], dump, expected);
        failures++;
        return;
    }
    printf("ok   %s\n", name);
}

void check_made_refused(const char *name, void (*make)(File *))
{
    static File f;
    f.size = 0;
    make(&f);
    check_file_refused(name, &f, NULL);
}
