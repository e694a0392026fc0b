// The first bytes of a file that stands where a run writes its sound file or its trace: whatever
// they are, telling its kind reads nothing past them, and is decided by the first line of a trace
// and the first 12 bytes of a WAV alone, so that what follows can never make a file of another
// kind pass for one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/host/output_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> head(data, size);
    const size_t line_end = size_t(std::find(data, data + size, '\n') - data);
    if (pc98::host::holds_port_trace(head) != pc98::host::holds_port_trace(head.first(std::min(size, line_end + 1))))
        std::abort();
    if (pc98::host::holds_wav(head) != pc98::host::holds_wav(head.first(std::min<size_t>(size, 12))))
        std::abort();
    return 0;
}
