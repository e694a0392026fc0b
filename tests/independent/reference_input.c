#include "reference_input.h"

#include <stdio.h>
#include <stdlib.h>

static const char *program_name = "", *input_name = "";

void fail(const char *why)
{
    fprintf(stderr, "%s: %s: %s\n", program_name, input_name, why);
    exit(1);
}

void *zeroed(size_t count, size_t size)
{
    void *p = calloc(count ? count : 1, size ? size : 1);
    if (!p) fail("out of memory");
    return p;
}

Bytes read_input(const char *program, const char *path)
{
    program_name = program;
    input_name = path;
    FILE *f = fopen(path, "rb");
    if (!f) fail("cannot open");
    Bytes file = { NULL, 0 };
    size_t capacity = 0;
    uint8_t *data = NULL;
    for (;;) {
        if (file.size == capacity) {
            capacity = capacity ? capacity * 2 : 65536;
            uint8_t *grown = realloc(data, capacity);
            if (!grown) fail("out of memory");
            data = grown;
        }
        size_t got = fread(data + file.size, 1, capacity - file.size, f);
        if (got == 0) break;
        file.size += got;
    }
    if (ferror(f)) fail("read error");
    fclose(f);
    file.data = data;
    return file;
}

void write_output(const char *path, const void *const *parts, const size_t *sizes, size_t count)
{
    FILE *f = fopen(path, "wb");
    if (!f) { fprintf(stderr, "%s: %s: cannot create\n", program_name, path); exit(1); }
    int ok = 1;
    for (size_t i = 0; i < count; i++) ok = ok && fwrite(parts[i], 1, sizes[i], f) == sizes[i];
    if (fclose(f) != 0 || !ok) { fprintf(stderr, "%s: %s: write failed\n", program_name, path); exit(1); }
}
