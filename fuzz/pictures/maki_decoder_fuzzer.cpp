// picvu's MAKI01 decoder on arbitrary bytes: it refuses or gives a well-formed picture, and
// never reads or writes outside.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/pictures/pc98_picture_check.h"
#include "pictures/maki_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_pc98_picture(pictures::decode_maki(std::span<const uint8_t>(data, size)));
    return 0;
}
