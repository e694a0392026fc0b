// Fuzzes one container reader (CONTAINER_READER, set per target): any file is refused with a
// message or gives a disk whose every sector lies inside the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/disk/container.h"
#include "platform/disk/disk_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    try {
        const auto container = pc98::disk::CONTAINER_READER(file);
        if (!container)
            return 0;
        // Every byte of the disk is read through the map; the map itself bounds-checks.
        std::vector<uint8_t> sector(4096);
        for (uint64_t at = 0; at < container->sectors.size(); at += sector.size()) {
            const size_t part = size_t(std::min<uint64_t>(sector.size(), container->sectors.size() - at));
            container->sectors.read(file, at, std::span(sector).first(part));
        }
    } catch (const pc98::disk::DiskError& error) {
        if (error.what()[0] == 0)
            std::abort();  // a refusal always says why
    }
    return 0;
}
