// Key scripts are read from a file the user writes: any bytes must parse into events whose
// times never go backwards, or into error lines.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/machine/dos/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> errors;
    auto script = pc98::dos::KeyScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), errors);
    uint64_t previous = 0;
    while (!script.exhausted()) {
        pc98::dos::KeyEvent event = script.take();
        if (event.time_ns < previous)
            std::abort();
        previous = event.time_ns;
    }
    return 0;
}
