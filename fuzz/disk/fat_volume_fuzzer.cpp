// Fuzzes the FAT walker on a volume of any bytes: listing every folder and reading every
// file either works or is refused with a message, never reads more than the volume holds and
// never writes; a volume with no problems stays without problems after a file is written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/disk/disk_error.h"
#include "platform/disk/fat/fat_volume.h"

namespace {

using namespace pc98::disk;

void walk(const FatVolume& volume, const std::string& folder, int depth)
{
    if (depth > 8)
        return;
    std::vector<FileInfo> files;
    try {
        files = volume.list(folder);
    } catch (const DiskError&) {
        return;
    }
    for (const FileInfo& file : files) {
        const std::string path = folder + "\\" + file.name;
        try {
            if (file.is_folder())
                walk(volume, path, depth + 1);
            else if (volume.read_file(path).size() > volume.data_bytes())
                std::abort();  // never more than the volume holds (a broken folder may name
                               // two files alike, or a name with a separator in it)
        } catch (const DiskError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    const SectorMap map = SectorMap::contiguous(0, image.size());
    try {
        FatVolume volume(VolumeBytes(image, map, 0, image.size()));
        const bool consistent = volume.problems().empty();
        walk(volume, "", 0);
        if (volume.written() || image != std::vector<uint8_t>(data, data + size))
            std::abort();  // reading wrote
        if (!consistent)
            return 0;
        try {
            volume.write_file("\\FUZZ.BIN", std::vector<uint8_t>(size % 5000, 0x5A), {});
        } catch (const DiskError&) {
            return 0;
        }
        if (!volume.problems().empty() || volume.read_file("\\FUZZ.BIN").size() != size % 5000)
            std::abort();
    } catch (const DiskError&) {
    }
    return 0;
}
