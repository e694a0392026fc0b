#include "platform/dos_drive_files.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/machine/machine.h"

namespace pc98::dos::drive_files {
namespace {

using disk::DiskError;
using disk::DosFault;

Error error_of(const DiskError& error)
{
    switch (error.fault) {
    case DosFault::not_found: return Error::file_not_found;
    case DosFault::path_not_found: return Error::path_not_found;
    case DosFault::not_ready: return Error::drive_not_ready;
    default: return Error::access_denied;
    }
}

// The volume of the drive; a drive whose image cannot be read is not ready, one that cannot
// be written denies access. Either is noted once with what is wrong.
disk::FatVolume* volume_of(char letter, bool for_writing, Error& error)
{
    Machine& machine = Machine::running();
    try {
        return &machine.drives().volume(letter, for_writing);
    } catch (const DiskError& failure) {
        machine.notes().once(std::string("drive ") + letter + ": " + failure.what());
        error = for_writing && failure.fault != DosFault::not_ready ? Error::access_denied : Error::drive_not_ready;
        return nullptr;
    }
}

Result<FileHandle> add(std::unique_ptr<VolumeFile> file)
{
    auto handle = Machine::running().files().add(std::move(file));
    if (!handle)
        return {0, Error::too_many_open_files};
    return {*handle};
}

disk::DosTime now() { return disk::dos_time_of(std::time(nullptr)); }

// The file's bytes into the volume, of which the first `unchanged` are there already; a full
// disk takes only what fits, the bytes the file holds there now and as many more as its
// clusters and the free ones have room for. Nothing when the volume cannot be written.
std::optional<size_t> store(const VolumeFile& file, std::span<const uint8_t> bytes, size_t unchanged)
{
    Error error = Error::none;
    disk::FatVolume* volume = volume_of(file.drive, true, error);
    if (!volume)
        return std::nullopt;
    try {
        volume->write_file(file.path, bytes, now(), unchanged);
        return bytes.size();
    } catch (const DiskError& failure) {
        if (failure.fault != DosFault::disk_full)
            return std::nullopt;
    }
    const uint64_t cluster = volume->layout().cluster_bytes;
    const auto held = volume->find(file.path);
    const uint64_t own = held ? (uint64_t(held->size) + cluster - 1) / cluster * cluster : 0;
    const size_t fits = size_t(std::min<uint64_t>(bytes.size(), volume->free_bytes() + own));
    volume->write_file(file.path, bytes.first(fits), now(), unchanged);
    return fits;
}

} // namespace

Result<FileHandle> open(const DrivePath& where, Access access)
{
    Error error = Error::none;
    const bool writing = access != Access::read;
    disk::FatVolume* volume = volume_of(where.letter, writing, error);
    if (!volume)
        return {0, error};
    try {
        const auto found = volume->find(where.in_volume);
        if (!found)
            return {0, Error::file_not_found};
        if (found->is_folder() || (writing && (found->attributes & disk::attribute::read_only)))
            return {0, Error::access_denied};
        auto file = std::make_unique<VolumeFile>(
            VolumeFile{where.letter, where.in_volume, volume->read_file(where.in_volume), 0, writing});
        return add(std::move(file));
    } catch (const DiskError& failure) {
        return {0, error_of(failure)};
    }
}

Result<FileHandle> create(const DrivePath& where)
{
    Error error = Error::none;
    disk::FatVolume* volume = volume_of(where.letter, true, error);
    if (!volume)
        return {0, error};
    try {
        volume->write_file(where.in_volume, {}, now());
    } catch (const DiskError& failure) {
        return {0, error_of(failure)};
    }
    return add(std::make_unique<VolumeFile>(VolumeFile{where.letter, where.in_volume, {}, 0, true}));
}

Error creatable(const DrivePath& where)
{
    Error error = Error::none;
    disk::FatVolume* volume = volume_of(where.letter, false, error);
    if (!volume)
        return error;
    try {
        const auto found = volume->find(where.in_volume);
        if (found && (found->is_folder() || (found->attributes & disk::attribute::read_only)))
            return Error::access_denied;
        return Error::none;
    } catch (const DiskError& failure) {
        return error_of(failure);
    }
}

Result<uint16_t> read(VolumeFile& file, void* buffer, uint16_t count)
{
    if (file.position >= file.bytes.size())
        return {0};
    const size_t got = std::min<size_t>(count, file.bytes.size() - file.position);
    std::memcpy(buffer, file.bytes.data() + file.position, got);
    file.position += uint32_t(got);
    return {uint16_t(got)};
}

Result<uint16_t> write(VolumeFile& file, const void* buffer, uint16_t count)
{
    if (!file.writable)
        return {0, Error::access_denied};
    // Changed in place, not copied: a file written a piece at a time would copy itself each time.
    // What the write covers is kept to be put back should the volume refuse it.
    std::vector<uint8_t>& bytes = file.bytes;
    const size_t before = bytes.size(), unchanged = std::min<size_t>(file.position, before);
    const size_t covered_end = count == 0 ? before : std::min<size_t>(before, size_t(file.position) + count);
    const std::vector<uint8_t> covered(bytes.begin() + unchanged, bytes.begin() + covered_end);
    if (count == 0) {
        bytes.resize(file.position);  // DOS: writing nothing sets the length to the position
    } else {
        bytes.resize(std::max<size_t>(before, size_t(file.position) + count), 0);
        std::memcpy(bytes.data() + file.position, buffer, count);
    }
    const auto kept = store(file, bytes, unchanged);
    if (!kept) {
        bytes.resize(std::max(before, bytes.size()));
        std::copy(covered.begin(), covered.end(), bytes.begin() + unchanged);
        bytes.resize(before);
        return {0, Error::write_fault};
    }
    const size_t stored = *kept;
    bytes.resize(stored);
    const uint16_t written = uint16_t(stored > file.position ? std::min<size_t>(stored - file.position, count) : 0);
    file.position += written;
    return {written};
}

Result<uint32_t> seek(VolumeFile& file, int32_t distance, SeekOrigin origin)
{
    const int64_t base = origin == SeekOrigin::start ? 0 : origin == SeekOrigin::current ? file.position
                                                                                       : int64_t(file.bytes.size());
    const int64_t position = base + distance;
    if (position < 0 || position > int64_t(UINT32_MAX))
        return {0, Error::access_denied};
    file.position = uint32_t(position);
    return {file.position};
}

host::InputFile read_input(const DrivePath& where, uint64_t max_bytes)
{
    Error error = Error::none;
    disk::FatVolume* volume = volume_of(where.letter, false, error);
    if (!volume)
        return {{}, "is on a drive that is not ready"};
    try {
        const auto found = volume->find(where.in_volume);
        if (!found)
            return {{}, "no such file"};
        if (found->is_folder())
            return {{}, "is a folder"};
        if (found->size > max_bytes)
            return {{}, "is larger than " + std::to_string(max_bytes) + " bytes"};
        return {volume->read_file(where.in_volume), ""};
    } catch (const DiskError& failure) {
        return {{}, failure.what()};
    }
}

} // namespace pc98::dos::drive_files
