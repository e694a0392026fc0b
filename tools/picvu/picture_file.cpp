#include "tools/picvu/picture_file.h"

#include <algorithm>

#include "platform/dos.h"

namespace picvu {
namespace {

std::string open_error(pc98::dos::Error error)
{
    switch (error) {
    case pc98::dos::Error::file_not_found: return "no such file";
    case pc98::dos::Error::path_not_found: return "no such folder";
    case pc98::dos::Error::access_denied: return "cannot be opened (a folder, or access denied)";
    default: return "cannot be opened";
    }
}

} // namespace

PictureFile read_picture_file(const std::string& name)
{
    auto opened = pc98::dos::open(name.c_str(), pc98::dos::Access::read);
    if (!opened)
        return {{}, open_error(opened.error)};
    pc98::dos::FileHandle file = opened.value;
    PictureFile result;
    auto device = pc98::dos::device_info(file);
    auto size = pc98::dos::seek(file, 0, pc98::dos::SeekOrigin::end);
    if (!device || (device.value & pc98::dos::device_bit))
        result.error = "is not a file (a device or a FIFO)";
    else if (!size)
        result.error = "cannot be read";
    else if (size.value > max_picture_file_bytes)
        result.error = "is " + std::to_string(size.value) + " bytes; a picture file has at most " +
                       std::to_string(max_picture_file_bytes) + " bytes";
    pc98::dos::seek(file, 0, pc98::dos::SeekOrigin::start);
    if (result.error.empty()) {
        result.bytes.resize(size.value);
        uint32_t total = 0;
        while (total < size.value) {
            uint32_t want = std::min<uint32_t>(size.value - total, 0x8000);
            auto got = pc98::dos::read(file, result.bytes.data() + total, uint16_t(want));
            if (!got || got.value == 0)
                break;
            total += got.value;
        }
        result.bytes.resize(total);  // a file that shrank while read keeps what it had
    }
    pc98::dos::close(file);
    return result;
}

} // namespace picvu
