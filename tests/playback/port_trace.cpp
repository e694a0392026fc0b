#include "port_trace.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace playback_test {

Trace read_trace(const std::filesystem::path& path)
{
    Trace trace;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string time, direction, port, value;
        if (!(fields >> time >> direction >> port >> value))
            continue;
        trace.push_back({std::stoull(time, nullptr, 16), direction == "out",
                         uint16_t(std::stoul(port, nullptr, 16)), uint8_t(std::stoul(value, nullptr, 16))});
    }
    return trace;
}

std::string describe(const PortAccess& access)
{
    char text[64];
    std::snprintf(text, sizeof text, "%" PRIu64 " %s %04x %02x", access.ns, access.out ? "out" : "in",
                  access.port, access.value);
    return text;
}

Step read(uint16_t port) { return Step{false, port}; }
Step wait_clear(uint16_t port, uint8_t bits)
{
    Step step{false, port};
    step.until_clear = bits;
    return step;
}
Step write(uint16_t port, uint8_t value, uint32_t count)
{
    Step step{true, port, value};
    step.count = count;
    return step;
}
Step write_any(uint16_t port, uint32_t count)
{
    Step step{true, port};
    step.count = count;
    return step;
}
Step write_derived(uint16_t port, std::function<uint8_t(uint8_t)> from)
{
    Step step{true, port};
    step.from = std::move(from);
    return step;
}

std::vector<Step> read_modify_write(uint16_t port, uint8_t clear, uint8_t set)
{
    return {read(port), write_derived(port, [=](uint8_t r) { return uint8_t((r & ~clear) | set); })};
}

namespace {
bool handler_noise(const PortAccess& a)
{
    return a.out && ((a.port == 0x00 && (a.value == 0x60 || a.value == 0x20)) || a.port == 0x64);
}
} // namespace

std::optional<size_t> match(const Trace& trace, size_t at, const std::vector<Step>& steps, std::string& why)
{
    uint8_t last_read = 0;
    size_t i = at;
    for (size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        auto fail = [&](const std::string& what) {
            why = "step " + std::to_string(s) + " (" + what + ") at trace index " + std::to_string(i) +
                  (i < trace.size() ? ": " + describe(trace[i]) : ": end of trace");
            return std::nullopt;
        };
        for (uint32_t n = 0; n < step.count; ++n) {
            while (i < trace.size() && handler_noise(trace[i]) &&
                   !(trace[i].out == step.out && trace[i].port == step.port))
                ++i;
            if (i >= trace.size() || trace[i].out != step.out || trace[i].port != step.port)
                return fail("direction or port");
            if (step.out && (step.from || step.value)) {
                const uint8_t expected = step.from ? step.from(last_read) : *step.value;
                if (trace[i].value != expected)
                    return fail("value, expected " + std::to_string(expected));
            } else if (!step.out) {
                last_read = trace[i].value;
                if (step.until_clear)
                    while ((last_read & *step.until_clear) && i + 1 < trace.size() && !trace[i + 1].out &&
                           trace[i + 1].port == step.port)
                        last_read = trace[++i].value;
            }
            ++i;
        }
    }
    return i;
}

size_t find(const Trace& trace, size_t from, const std::function<bool(const PortAccess&)>& pred)
{
    for (size_t i = from; i < trace.size(); ++i)
        if (pred(trace[i]))
            return i;
    return trace.size();
}

} // namespace playback_test
