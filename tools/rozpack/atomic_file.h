// Whole files written so that no half-written file is ever left under the final name.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/host/removal_on_signal.h"
#include "tools/rozpack/result.h"

namespace rozpack {

// A temporary file beside `path`, written piece by piece and renamed over `path` by commit();
// removed again when it is dropped uncommitted, or when SIGINT, SIGTERM or SIGHUP ends the run.
class AtomicFile {
public:
    static Result<AtomicFile> create(const std::string& path);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    ~AtomicFile();

    Status write(std::span<const uint8_t> bytes);
    Status commit();

private:
    AtomicFile() = default;
    std::string path_, temporary_;
    int fd_ = -1;
    std::unique_ptr<pc98::host::RemovalOnSignal> removal_;
};

// Writes a temporary file beside `path` and renames it over `path` once all is written.
Status write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

// The file as a whole, when it is a file of at most `max_bytes` (a folder, a device or a FIFO
// is refused unread); `kind` names it for the message ("a sound pack").
Result<std::vector<uint8_t>> read_whole_file(const std::string& path, uint64_t max_bytes, const char* kind);

// A new file that must not exist yet, opened for writing; a symbolic link in its place is
// never followed. The value is the descriptor.
Result<int> create_new_file(const std::string& path);
// A new file, as create_new_file makes it, holding `bytes`.
Status write_new_file(const std::string& path, std::span<const uint8_t> bytes);

} // namespace rozpack
