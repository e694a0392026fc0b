/* Shared by the tests of the independent readers: files written byte by byte, and the reader
 * under test run on them in a work folder. */
#ifndef HAND_MADE_H
#define HAND_MADE_H

#include <stddef.h>
#include <stdint.h>

typedef struct {
    uint8_t bytes[8192];
    size_t size;
} File;

void add(File *f, const void *bytes, size_t n);
void add_byte(File *f, unsigned v);
void add_text(File *f, const char *s);
void add_le16(File *f, unsigned v);
void add_le32(File *f, uint32_t v);
void add_zeros(File *f, size_t n);

/* Checks that failed so far; each failing check prints its "FAIL" line and adds one. */
extern int failures;

/* Takes PROGRAM and WORK_DIR from the command line `test_name PROGRAM WORK_DIR`; exits with
 * the usage line when they are not there. */
void start_checks(int argc, char **argv, const char *test_name);

/* Writes `f` to WORK_DIR/name.in and runs `PROGRAM WORK_DIR/name.in [choice] WORK_DIR/name.out`
 * (no choice when it is null). Keeps up to `capacity` bytes of what it wrote in `out` and
 * the whole count in `*out_size`; returns its exit code, or -1 when it did not exit. */
int run_reader(const char *name, const File *f, const char *choice, uint8_t *out, size_t capacity,
               size_t *out_size);

/* PROGRAM must refuse `f`: exit code 1 and nothing written. */
void check_file_refused(const char *name, const File *f, const char *choice);

/* The screen dump of the picture readers: 2 bytes entry count, 768 palette bytes, then planes
 * of 640 x 480: colour numbers, drawn flags and, when `size` reaches that far, R G B shown.
 * PROGRAM must read `f` and write exactly `expected`; the first difference is named. */
void check_screen_dump(const char *name, const File *f, const uint8_t *expected, size_t size);

/* PROGRAM must refuse the file `make` writes. */
void check_made_refused(const char *name, void (*make)(File *));

#endif
