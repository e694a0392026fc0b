// Reading an encoded image stream back into a picture, exactly as the stream's meaning says:
// drawn pixels are written onto what the destination already holds, the others left alone.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace codec {

struct StreamReadResult {
    bool ok = false;
    uint32_t length = 0;        // bytes of the stream read, up to and including the fifth 0xFF
    uint32_t error_offset = 0;  // byte offset in the stream of the fault, when !ok
    std::string error;          // what is wrong there, when !ok
};

// `screen` holds 640 x 480 colour numbers; `drawn`, when not null, gets 1 for every pixel the
// stream draws (left as is elsewhere).
StreamReadResult read_stream(std::span<const uint8_t> stream, uint8_t* screen, uint8_t* drawn = nullptr);

} // namespace codec
