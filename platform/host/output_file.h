// A file a run writes whole (the sound file, the trace). It is written under a temporary name
// beside its own and put in its place when the run ends, so that what stands there is read
// untouched for the whole run, and a run stopped part way leaves it as it was. What stands
// there is locked for the run: a second run for the same file stops with a message naming the
// first. Before anything is written, a file is refused that is one of the run's inputs, that is
// not a file (a folder, a device, a FIFO), or that holds something other than its kind (unless
// the user said to replace anything).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/host/removal_on_signal.h"

namespace pc98::host {

struct OutputRules {
    const char* kind;  // what the file is, for messages: "a WAV file"
    bool (*holds_own_kind)(std::span<const uint8_t> head);  // the first bytes of an existing file
    bool replace_anything = false;
    std::string replace_hint;  // how the user says so, for the message: "PC98_AUDIO=wav!:o.wav"
    std::vector<std::string> inputs;  // paths of files the run reads (absent ones are passed by)
};

// Whether `a` and `b` name one existing file (through links, "./" and "..").
bool same_file(const std::string& a, const std::string& b);

class OutputFile {
public:
    // Throws std::runtime_error, its text naming `path` and why, when the file is refused or
    // its temporary cannot be made.
    OutputFile(const std::string& path, const OutputRules& rules);
    ~OutputFile();  // uncommitted: the temporary goes, and so does a place held for a new file
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& name() const { return name_; }  // as the setting gave it
    const std::string& path() const { return path_; }  // where the bytes go, links followed
    const std::string& temporary_path() const { return temporary_; }
    // Puts the temporary in the file's place; false (and errno set) when it cannot.
    bool commit();

private:
    void hold(const std::string& path, const OutputRules& rules);
    void release();

    std::string name_, path_, temporary_;
    int held_fd_ = -1;         // what stands at `path` (or the empty place held for it), locked
    dev_t held_device_ = 0;
    ino_t held_inode_ = 0;
    bool placeholder_ = false;  // the run made `path` to hold its place
    std::unique_ptr<RemovalOnSignal> removal_;
};

// The kinds: a RIFF or RF64 WAVE file; a port trace, whose lines read "HEX in|out PORT VALUE".
bool holds_wav(std::span<const uint8_t> head);
bool holds_port_trace(std::span<const uint8_t> head);

} // namespace pc98::host
