// A file that someone named, opened as open_input_file opens it and mapped rather than read:
// for a large file whose bytes are only copied on, the page cache's own pages, with no buffer
// to fill and no copy into it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace pc98::host {

class MappedInput {
public:
    // `error` is empty when mapped, else as OpenedInput's.
    MappedInput(const std::string& path, uint64_t max_bytes, const char* kind);
    ~MappedInput();
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;

    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    const std::string& error() const { return error_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::string error_;
};

} // namespace pc98::host
