#include "platform/disk/fat/volume_bytes.h"

#include "platform/disk/disk_error.h"

namespace pc98::disk {

void VolumeBytes::check(uint64_t at, size_t length) const
{
    if (at > count_ || length > count_ - at)
        throw DiskError("the file system reaches past the end of its volume (byte " + std::to_string(at) + ")");
}

void VolumeBytes::read(uint64_t at, std::span<uint8_t> out) const
{
    check(at, out.size());
    sectors_->read(image_, first_ + at, out);
}

std::vector<uint8_t> VolumeBytes::read(uint64_t at, size_t length) const
{
    std::vector<uint8_t> bytes(length);
    read(at, bytes);
    return bytes;
}

void VolumeBytes::write(uint64_t at, std::span<const uint8_t> in)
{
    check(at, in.size());
    sectors_->write(image_, first_ + at, in, file_written_);
    written_ = true;
}

} // namespace pc98::disk
