// Port traces of a run (the machine's "NANOSECONDS in|out PORT VALUE" lines, hexadecimal) and
// a matcher for the sequences the engine must produce, where a written value may be derived
// from the byte read just before it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace playback_test {

struct PortAccess {
    uint64_t ns = 0;
    bool out = false;
    uint16_t port = 0;
    uint8_t value = 0;
};
using Trace = std::vector<PortAccess>;

Trace read_trace(const std::filesystem::path& path);
std::string describe(const PortAccess& access);

// One expected access. A read matches any value (or `repeat` reads up to the first one whose
// bits in `until_clear` are clear); a write's value is `value`, or computed from the last
// byte read.
struct Step {
    bool out = false;
    uint16_t port = 0;
    std::optional<uint8_t> value;                    // exact value (writes; neither: any)
    std::function<uint8_t(uint8_t last_read)> from;  // derived value (writes)
    uint32_t count = 1;                              // the same write this many times
    std::optional<uint8_t> until_clear;              // reads: repeated while these bits are set
};

Step read(uint16_t port);
Step wait_clear(uint16_t port, uint8_t bits);
Step write(uint16_t port, uint8_t value, uint32_t count = 1);
Step write_any(uint16_t port, uint32_t count = 1);  // a dummy write: its value does not count
Step write_derived(uint16_t port, std::function<uint8_t(uint8_t)> from);
// A read of `port` and the write of the byte read with `clear` cleared and `set` set.
std::vector<Step> read_modify_write(uint16_t port, uint8_t clear, uint8_t set);

// Matches `steps` against the trace from index `at`. The value is the index after the match,
// or nullopt with `why` saying where it failed. Interrupt handlers served in between (their
// end-of-interrupt writes to port 00h and the retrace re-arm at 64h) are passed over where
// they are not the step expected.
std::optional<size_t> match(const Trace& trace, size_t at, const std::vector<Step>& steps,
                            std::string& why);

// Index of the first access at or after `from` for which `pred` holds, or trace.size().
size_t find(const Trace& trace, size_t from, const std::function<bool(const PortAccess&)>& pred);
inline auto is_write(uint16_t port, std::optional<uint8_t> value = std::nullopt)
{
    return [=](const PortAccess& a) { return a.out && a.port == port && (!value || a.value == *value); };
}

} // namespace playback_test
