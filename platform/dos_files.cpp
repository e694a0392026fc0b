// DOS file handles on host files (3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h, 4400h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/dos.h"
#include "platform/host/file_lock.h"
#include "platform/dos_drive_files.h"
#include "platform/host/host_names.h"
#include "platform/host/output_file.h"
#include "platform/machine/dos/path_resolver.h"
#include "platform/machine/machine.h"

namespace pc98::dos {
namespace {

constexpr FileHandle standard_input = 0, standard_output = 1, standard_error = 2;

Error error_of_missing(const ResolvedPath& resolved)
{
    return resolved.parent_exists ? Error::file_not_found : Error::path_not_found;
}

Error error_of_errno(int error)
{
    switch (error) {
    case ENOENT: return Error::file_not_found;
    case ENOTDIR: return Error::path_not_found;
    case EMFILE:
    case ENFILE: return Error::too_many_open_files;
    default: return Error::access_denied;
    }
}

Result<FileHandle> add_to_table(int fd)
{
    auto handle = Machine::running().dos_call().files().add(fd);
    if (!handle) {
        ::close(fd);
        return {0, Error::too_many_open_files};
    }
    return {*handle};
}

// Where a name of no file yet would be made: its folder through links, then the name.
std::optional<std::filesystem::path> place_of(const std::string& host)
{
    std::error_code error;
    std::filesystem::path place = std::filesystem::weakly_canonical(std::filesystem::absolute(host, error), error);
    if (error)
        return std::nullopt;
    return place;
}

// A directory is not a file to DOS.
bool is_directory(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// Where a DOS path lies: a drive letter may name a host folder or a volume (drives.h); a
// letter that names neither is a drive that is not ready, noted once.
DrivePath locate(const char* path)
{
    Machine& machine = Machine::running();
    DrivePath where = machine.drives().locate(path);
    if (where.kind == DrivePath::Kind::not_ready)
        machine.notes().once(where.problem);
    return where;
}

} // namespace

Result<FileHandle> open(const char* path, Access access)
{
    const DrivePath where = locate(path);
    if (where.kind == DrivePath::Kind::volume)
        return drive_files::open(where, access);
    if (where.kind == DrivePath::Kind::not_ready)
        return {0, Error::drive_not_ready};
    ResolvedPath resolved = resolve_path(where.host);
    if (!resolved.exists)
        return {0, error_of_missing(resolved)};
    int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    int fd = ::open(resolved.path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {0, error_of_errno(errno)};
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (is_directory(fd)) {
        ::close(fd);
        return {0, Error::access_denied};
    }
    if (access != Access::write)
        Machine::running().note_read(resolved.path);
    return add_to_table(fd);
}

Result<FileHandle> create(const char* path)
{
    const DrivePath where = locate(path);
    if (where.kind == DrivePath::Kind::volume)
        return drive_files::create(where);
    if (where.kind == DrivePath::Kind::not_ready)
        return {0, Error::drive_not_ready};
    ResolvedPath resolved = resolve_path(where.host);
    if (!resolved.exists && !resolved.parent_exists)
        return {0, Error::path_not_found};
    // Truncated only once the lock is ours: the file of a run that holds it keeps its bytes.
    int fd = ::open(resolved.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return {0, error_of_errno(errno)};
    if (host::lock_file(fd)) {
        ::close(fd);
        return {0, Error::sharing_violation};
    }
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0) {
        int error = errno;
        ::close(fd);
        return {0, error_of_errno(error)};
    }
    return add_to_table(fd);
}

std::string linked_name(const char* path)
{
    const DrivePath where = locate(path);
    if (where.kind != DrivePath::Kind::host)
        return "";  // a volume's files are no links
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(resolve_path(where.host).path, error);
    return error ? std::string() : target.filename().string();
}

std::string lock_holder(const char* path)
{
    int fd = ::open(host_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "another process";
    std::string holder = host::lock_holder(fd);
    ::close(fd);
    return host::dos_name_of(holder);  // the holder's command line as the program's text
}

Error creatable(const char* path)
{
    const DrivePath where = locate(path);
    if (where.kind == DrivePath::Kind::volume)
        return drive_files::creatable(where);
    if (where.kind == DrivePath::Kind::not_ready)
        return Error::drive_not_ready;
    ResolvedPath resolved = resolve_path(where.host);
    if (!resolved.exists && !resolved.parent_exists)
        return Error::path_not_found;
    if (resolved.exists) {
        struct stat status;
        if (stat(resolved.path.c_str(), &status) != 0 || S_ISDIR(status.st_mode) || access(resolved.path.c_str(), W_OK) != 0)
            return Error::access_denied;
        return Error::none;
    }
    const std::filesystem::path parent = std::filesystem::path(resolved.path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return Error::path_not_found;
    return access(folder.c_str(), W_OK | X_OK) == 0 ? Error::none : Error::access_denied;
}

Result<uint16_t> read(FileHandle handle, void* buffer, uint16_t count)
{
    if (VolumeFile* file = Machine::running().dos_call().files().volume_file(handle))
        return drive_files::read(*file, buffer, count);
    int fd = handle == standard_input ? 0 : Machine::running().dos_call().files().fd(handle);
    if (fd < 0)
        return {0, Error::invalid_handle};
    uint16_t total = 0;
    char* bytes = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t got = ::read(fd, bytes + total, count - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {total, Error::read_fault};
        if (got == 0 || handle == standard_input)  // the console gives what it has
        {
            total = uint16_t(total + got);
            break;
        }
        total = uint16_t(total + got);
    }
    return {total};
}

Result<uint16_t> write(FileHandle handle, const void* buffer, uint16_t count)
{
    if (handle == standard_output) {
        write_stdout(buffer, count);
        return {count};
    }
    if (handle == standard_error) {
        write_stderr(buffer, count);
        return {count};
    }
    if (VolumeFile* file = Machine::running().dos_call().files().volume_file(handle))
        return drive_files::write(*file, buffer, count);
    int fd = Machine::running().dos_call().files().fd(handle);
    if (fd < 0)
        return {0, Error::invalid_handle};
    if (count == 0) {
        // DOS: writing nothing sets the file's length to the current position.
        off_t position = lseek(fd, 0, SEEK_CUR);
        if (position < 0 || ftruncate(fd, position) != 0)
            return {0, Error::write_fault};
        return {0};
    }
    uint16_t total = 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (total < count) {
        ssize_t put = ::write(fd, bytes + total, count - total);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && total == 0)
            return {0, errno == ENOSPC ? Error::none : Error::write_fault};
        if (put <= 0)
            break;  // a full disk: fewer bytes than asked
        total = uint16_t(total + put);
    }
    return {total};
}

Result<uint32_t> seek(FileHandle handle, int32_t distance, SeekOrigin origin)
{
    if (VolumeFile* file = Machine::running().dos_call().files().volume_file(handle))
        return drive_files::seek(*file, distance, origin);
    int fd = Machine::running().dos_call().files().fd(handle);
    if (fd < 0)
        return {0, Error::invalid_handle};
    int whence = origin == SeekOrigin::start ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
    off_t position = lseek(fd, distance, whence);
    // A position before the start of the file is refused and the position kept.
    if (position < 0)
        return {0, Error::access_denied};
    if (position > off_t(UINT32_MAX)) {
        return {0, Error::access_denied};
    }
    return {uint32_t(position)};
}

Result<uint16_t> close(FileHandle handle)
{
    if (handle < FileTable::first_file_handle)
        return {0};  // the standard devices stay open
    if (!Machine::running().dos_call().files().close(handle))
        return {0, Error::invalid_handle};
    return {0};
}

std::string host_path(const char* path)
{
    const DrivePath where = locate(path);
    if (where.kind == DrivePath::Kind::volume)
        return Machine::running().drives().image_path(where.letter);  // the file that holds it
    return resolve_path(where.kind == DrivePath::Kind::host ? where.host : std::string(path)).path;
}

host::InputFile read_input(const char* path, uint64_t max_bytes, const char* kind)
{
    const DrivePath where = locate(path);
    if (where.kind == DrivePath::Kind::volume)
        return drive_files::read_input(where, max_bytes);
    if (where.kind == DrivePath::Kind::not_ready)
        return {{}, "is on a drive that is not ready"};
    const std::string host_file = resolve_path(where.host).path;
    host::InputFile file = host::read_input_file(host_file, max_bytes, kind);
    if (file.error.empty())
        Machine::running().note_read(host_file);
    return file;
}

bool same_file(const char* path, const char* other)
{
    const DrivePath a = locate(path), b = locate(other);
    if (a.kind != DrivePath::Kind::host || b.kind != DrivePath::Kind::host)
        return a.kind == DrivePath::Kind::volume && b.kind == DrivePath::Kind::volume &&
               Machine::running().drives().same_volume(a.letter, b.letter) &&
               same_name_ignoring_case(a.in_volume, b.in_volume);
    const std::string first = resolve_path(a.host).path, second = resolve_path(b.host).path;
    if (host::same_file(first, second))
        return true;
    std::optional<std::filesystem::path> place = place_of(first), other_place = place_of(second);
    return place && other_place && *place == *other_place;
}

char drive_of_image(const char* path)
{
    const DrivePath where = locate(path);
    if (where.kind != DrivePath::Kind::host)
        return 0;
    const std::string file = resolve_path(where.host).path;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string image = Machine::running().drives().image_path(letter);
        if (!image.empty() && host::same_file(file, image))
            return letter;
    }
    return 0;
}

std::string current_directory()
{
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size()))
        return ".";
    return host::dos_name_of(buffer.data());
}

Result<uint16_t> device_info(FileHandle handle)
{
    Machine& machine = Machine::running().dos_call();
    // The standard input, output and error are the process's own descriptors 0 to 2.
    if (machine.files().volume_file(handle))
        return {0};  // a disk file
    const int fd = handle <= standard_error ? int(handle) : machine.files().fd(handle);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0)
        return {0, Error::invalid_handle};
    const uint16_t device = S_ISREG(status.st_mode) ? 0 : device_bit;
    constexpr uint16_t console = console_input_bit | console_output_bit;
    switch (handle) {
    case standard_input: return {uint16_t(device | (!machine.keys().scripted() && isatty(0) ? console : 0))};
    case standard_output: return {uint16_t(device | (!machine.settings().console_capture && isatty(1) ? console : 0))};
    case standard_error: return {uint16_t(device | (isatty(2) ? console : 0))};
    default: return {device};
    }
}

} // namespace pc98::dos
