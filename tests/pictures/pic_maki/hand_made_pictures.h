/* The hand-made PIC and MAKI01 pictures of this folder as bytes, for tests in C or C++ (the
 * files beside them hold the same bytes). What each one draws is worked out in README.md. */
#ifndef HAND_MADE_PICTURES_H
#define HAND_MADE_PICTURES_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    const char *name;            /* the file of this folder with these bytes */
    const unsigned char *bytes;
    size_t size;
} HandMadePicture;

extern const HandMadePicture hand_made_pictures[];
extern const size_t hand_made_picture_count;

#ifdef __cplusplus
}
#endif

#endif
