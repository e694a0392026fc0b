// A temporary file that must not outlive its process even when a signal ends it (SIGINT,
// SIGTERM, SIGHUP): the handler removes every such file, then ends the process by the same
// signal, as it would have ended without the handler. Up to eight such files at a time (a
// screen, a sound file, a trace, a pack being written).
#pragma once
#include <string>

namespace pc98::host {

class RemovalOnSignal {
public:
    explicit RemovalOnSignal(const std::string& path);
    ~RemovalOnSignal();  // the file is left to its owner; with the last one, the earlier handlers come back
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

private:
    int slot_ = -1;  // none free: the file is not removed on a signal
};

} // namespace pc98::host
