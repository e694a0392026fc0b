#include "platform/host/mapped_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/input_file.h"

namespace pc98::host {

MappedInput::MappedInput(const std::string& path, uint64_t max_bytes, const char* kind)
{
    const OpenedInput input = open_input_file(path, max_bytes, kind);
    error_ = input.error;
    if (input.fd < 0 || input.size == 0) {
        if (input.fd >= 0)
            ::close(input.fd);
        return;
    }
    // Populated at once: one call rather than a fault for every page.
    void* mapped = mmap(nullptr, size_t(input.size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, input.fd, 0);
    if (mapped == MAP_FAILED)
        error_ = std::string("cannot be read (") + std::strerror(errno) + ")";
    else
        data_ = static_cast<const uint8_t*>(mapped), size_ = size_t(input.size);
    ::close(input.fd);
}

MappedInput::~MappedInput()
{
    if (data_)
        munmap(const_cast<uint8_t*>(data_), size_);
}

} // namespace pc98::host
