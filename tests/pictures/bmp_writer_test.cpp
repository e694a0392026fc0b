// The BMP writer's files held byte for byte against files worked out by hand from the format.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pictures/bmp_writer.h"

namespace {

TEST(BmpWriter, WritesTheFileWorkedOutByHand)
{
    const struct {
        const char* what;
        std::vector<uint8_t> written, want;
    } cases[] = {
        // 3 x 2 of 8 bits, bottom-up: rows of 4 bytes, the palette blue, green, red, 0.
        {"8 bits, bottom-up",
         pictures::encode_bmp(3, 2, {0, 1, 2, 2, 1, 0}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}),
         {'B', 'M', 74, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0,  // file header: size, 0, pixel offset
          40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0,  // size, planes, bits, image size
          0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,                // 72 dpi, 3 colours
          3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0,                                         // palette
          2, 1, 0, 0, 0, 1, 2, 0}},                                                   // the bottom row first
        // 1 x 2 of 24 bits, top-down (height -2): blue, green, red, a pad byte.
        {"24 bits, top-down",
         pictures::encode_bmp(1, 2, {10, 20, 30, 40, 50, 60}, {}, true),
         {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
          40, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
          0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          30, 20, 10, 0, 60, 50, 40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, c.want);
    }
}

} // namespace
