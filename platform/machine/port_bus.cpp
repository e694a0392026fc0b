#include "platform/machine/port_bus.h"

#include <cinttypes>
#include <new>

namespace pc98 {

PortBus::PortBus(Notes& notes, std::function<uint64_t()> now_ns)
    : notes_(notes), now_ns_(std::move(now_ns)), ranges_(1),
      range_of_port_(static_cast<uint16_t*>(std::calloc(0x10000, sizeof(uint16_t))), &std::free)
{
    if (!range_of_port_)
        throw std::bad_alloc();
}

PortBus::~PortBus() { close_trace(); }

void PortBus::close_trace()
{
    if (trace_)
        std::fclose(trace_);
    trace_ = nullptr;
}

void PortBus::map(uint16_t first, uint16_t last, PortRead read, PortWrite write)
{
    ranges_.push_back({std::move(read), std::move(write)});
    for (uint32_t port = first; port <= last; ++port)
        range_of_port_[port] = uint16_t(ranges_.size() - 1);
}

bool PortBus::trace_to(const std::string& path, bool append)
{
    trace_ = std::fopen(path.c_str(), append ? "a" : "w");
    return trace_ != nullptr;
}

void PortBus::flush_trace()
{
    if (trace_)
        std::fflush(trace_);
}

void PortBus::trace(const char* direction, uint16_t port, uint8_t value)
{
    std::fprintf(trace_, "%" PRIx64 " %s %04x %02x\n", now_ns_(), direction, port, value);
}

void PortBus::note_unconnected(uint16_t port, const char* what)
{
    char message[64];
    std::snprintf(message, sizeof message, "port %04Xh is not connected (%s)", port, what);
    notes_.once(message);
}

} // namespace pc98
