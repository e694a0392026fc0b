/* What every independent reader does with the file it reads: names it in its messages, reads
 * it whole, and on bad input stops with exit code 1 and writes nothing. */
#ifndef REFERENCE_INPUT_H
#define REFERENCE_INPUT_H

#include <stddef.h>
#include <stdint.h>

typedef struct {
    const uint8_t *data;
    size_t size;
} Bytes;

/* Reads the file `path` whole; messages after this name `program` and `path`. */
Bytes read_input(const char *program, const char *path);

/* "program: input: why" on standard error, then exit code 1. */
void fail(const char *why);

/* calloc that fails as the reader does. */
void *zeroed(size_t count, size_t size);

/* Writes the `count` parts one after another into `path`, or fails. */
void write_output(const char *path, const void *const *parts, const size_t *sizes, size_t count);

#endif
