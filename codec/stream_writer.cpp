#include "codec/stream_writer.h"

namespace codec {

void StreamWriter::start_stream(const uint8_t (&colour_table)[colour_table_size])
{
    encoded_length_ = 0;
    nibble_pending_ = false;
    for (uint8_t colour : colour_table)
        put_byte(colour);
}

} // namespace codec
