// The DOS file services on a file of a drive's volume (dos_files.cpp hands them over).
#pragma once
#include "platform/dos.h"
#include "platform/machine/dos/drives.h"
#include "platform/machine/dos/file_table.h"

namespace pc98::dos::drive_files {

Result<FileHandle> open(const DrivePath& where, Access access);
Result<FileHandle> create(const DrivePath& where);
Error creatable(const DrivePath& where);
Result<uint16_t> read(VolumeFile& file, void* buffer, uint16_t count);
Result<uint16_t> write(VolumeFile& file, const void* buffer, uint16_t count);
Result<uint32_t> seek(VolumeFile& file, int32_t distance, SeekOrigin origin);
host::InputFile read_input(const DrivePath& where, uint64_t max_bytes);

} // namespace pc98::dos::drive_files
