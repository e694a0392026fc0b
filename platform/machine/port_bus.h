// The I/O port space: each port is answered by the handler of the range it was mapped in.
// Unmapped ports read FFh and writes to them are dropped, each noted once. With a trace file
// every access is written as "NANOSECONDS in|out PORT VALUE", in hexadecimal.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/notes.h"

namespace pc98 {

using PortRead = std::function<uint8_t(uint16_t port)>;
using PortWrite = std::function<void(uint16_t port, uint8_t value)>;

class PortBus {
public:
    PortBus(Notes& notes, std::function<uint64_t()> now_ns);
    ~PortBus();
    PortBus(const PortBus&) = delete;
    PortBus& operator=(const PortBus&) = delete;

    // A later mapping of a port replaces an earlier one. A null handler leaves that direction
    // unconnected (reads FFh, writes dropped) without a note.
    void map(uint16_t first, uint16_t last, PortRead read, PortWrite write);

    // Opens the trace file, emptied or (`append`) added to; false (and no trace) when it
    // cannot be opened.
    bool trace_to(const std::string& path, bool append);
    void flush_trace();
    void close_trace();  // no trace from here on

    // In line: every step of a program that plays sound is a port access.
    uint8_t in8(uint16_t port)
    {
        uint8_t value = 0xFF;
        const uint16_t range = range_of_port_[port];
        if (range == unmapped) [[unlikely]]
            note_unconnected(port, "reads FFh");
        else if (const PortRead& read = ranges_[range].read)
            value = read(port);
        if (trace_) [[unlikely]]
            trace("in", port, value);
        return value;
    }
    void out8(uint16_t port, uint8_t value)
    {
        if (trace_) [[unlikely]]
            trace("out", port, value);
        const uint16_t range = range_of_port_[port];
        if (range == unmapped) [[unlikely]]
            note_unconnected(port, "write dropped");
        else if (const PortWrite& write = ranges_[range].write)
            write(port, value);
    }

private:
    struct Range {
        PortRead read;
        PortWrite write;
    };
    static constexpr uint16_t unmapped = 0;  // ranges_[0] stands for no device

    void trace(const char* direction, uint16_t port, uint8_t value);
    void note_unconnected(uint16_t port, const char* what);

    Notes& notes_;
    std::function<uint64_t()> now_ns_;
    std::vector<Range> ranges_;
    // 65536 entries: an index into ranges_, or unmapped. Zero-filled by calloc, whose fresh
    // pages cost nothing until a device is connected to one of their ports: a machine's start
    // clears no 128 KB.
    std::unique_ptr<uint16_t[], decltype(&std::free)> range_of_port_;
    std::FILE* trace_ = nullptr;
};

} // namespace pc98
