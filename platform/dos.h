// MS-DOS services as the programs call them. Files are host files: a name written with "\"
// and in any case (as DOS scripts write them) is found as "/" and, when it does not exist as
// written, by a case-insensitive match of each path component. Names of any host length work.
// A drive letter reaches the drive PC98_DRIVE_x gives, a host folder or a disk image's FAT
// volume (machine/dos/drives.h); a path without one, or with A: when PC98_DRIVE_A is not
// given, is the working folder's; a path from the root of another letter no variable gives is
// on a drive that is not ready (drive_not_ready).
#pragma once
#include <cstdarg>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/host/input_file.h"

namespace pc98::dos {

// DOS error codes, as AX returns them with the carry flag set.
enum class Error : uint16_t {
    none = 0,
    file_not_found = 0x02,
    path_not_found = 0x03,
    too_many_open_files = 0x04,
    access_denied = 0x05,
    invalid_handle = 0x06,
    memory_blocks_destroyed = 0x07,
    insufficient_memory = 0x08,
    invalid_block = 0x09,
    drive_not_ready = 0x15,
    write_fault = 0x1D,  // the host's write failed (a full disk, for instance)
    read_fault = 0x1E,
    sharing_violation = 0x20,  // another run is writing the file (see create)
};

template <class T>
struct Result {
    T value{};
    Error error = Error::none;
    explicit operator bool() const { return error == Error::none; }
};

using FileHandle = uint16_t;

enum class Access : uint8_t { read = 0, write = 1, read_write = 2 };
enum class SeekOrigin : uint8_t { start = 0, current = 1, end = 2 };

// 3Dh: open an existing file, no text translation. Opening never waits (a FIFO without a
// writer opens at once).
Result<FileHandle> open(const char* path, Access access);
// 3Ch: create or truncate, opened for reading and writing, read and write permission. The file
// is locked while the handle is open, so that two runs never write one file at once: a file
// another run has so created is left as it is and refused (sharing_violation).
Result<FileHandle> create(const char* path);
// Who holds the file that create() refused with sharing_violation, for a message:
// "process 4242 (tov a.mak)".
std::string lock_holder(const char* path);
// Whether create() would make `path` now, asked without making it (the attributes of the file
// and of its folder, 4300h): path_not_found when the folder is missing, access_denied when
// the name is a folder, a file that may not be written, or in a folder that may not be.
Error creatable(const char* path);
// 3Fh: bytes read; 0 at the end of the file.
Result<uint16_t> read(FileHandle handle, void* buffer, uint16_t count);
// 40h: bytes written; fewer than asked when the host write falls short (disk full).
Result<uint16_t> write(FileHandle handle, const void* buffer, uint16_t count);
// 42h: the new position from the start of the file.
Result<uint32_t> seek(FileHandle handle, int32_t distance, SeekOrigin origin);
// 3Eh.
Result<uint16_t> close(FileHandle handle);

// IOCTL 4400h: the handle's device information. Bit 7 is set for a device (a FIFO, a terminal,
// a socket: anything but a disk file), from which a read may wait for ever. The console device
// also has bit 0 (standard input) and bit 1 (standard output). Standard input is the console
// only while keys come from the terminal (no key script); standard output and standard error
// only while they reach a terminal.
constexpr uint16_t device_bit = 0x80, console_input_bit = 0x01, console_output_bit = 0x02;
Result<uint16_t> device_info(FileHandle handle);

// 60h (the true name): the host path the file services above use for `path`, spelt as the
// host spells it (UTF-8), for tools of the host such as make; for a file on a drive's disk
// image, the image file.
std::string host_path(const char* path);
// Whether two names are one file, as the file services above find them: through links, "."
// and "..", and in any case; a name of no file yet is one file with another that names the
// same place.
bool same_file(const char* path, const char* other);
// The letter of a drive whose disk image (PC98_DRIVE_x) the host file `path` is, links
// followed; 0 when it is none: a program that wrote it would replace the whole drive.
char drive_of_image(const char* path);
// The last component of the name of the file `path` leads to, links followed, as the host spells
// it; "" when `path` names no file.
std::string linked_name(const char* path);
// A whole file for a reader of outside input, with host::read_input_file's refusals, from a
// host folder or a drive's disk image; a host file is counted among the files the run read.
host::InputFile read_input(const char* path, uint64_t max_bytes, const char* kind);
// 47h: the working folder (Shift-JIS where its host name converts).
std::string current_directory();
// The full name of the running program, as DOS keeps it behind the program's environment
// (Shift-JIS where its host name converts).
std::string program_path();

// 48h: a block of `paragraphs` 16-byte paragraphs; the value is its segment. When refused,
// `error` is insufficient_memory (the largest free block is then `largest_free_block()`).
Result<uint16_t> allocate_memory(uint16_t paragraphs);
// 49h.
Result<uint16_t> free_memory(uint16_t segment);
uint16_t largest_free_block();

// 35h / 25h.
InterruptHandler get_vector(uint8_t vector);
void set_vector(uint8_t vector, InterruptHandler handler);

// 0Bh: is a key waiting? 07h: read one key without echo, waiting for it. While the program
// waits here the machine's time runs and its interrupts are served.
bool key_waiting();
uint8_t read_key();

// 4B00h: start a program as a command and wait for its end. It is searched for in the current
// directory, then in each directory of PATH in order; in each, the name unchanged, then with
// ".COM", then with ".EXE". Argument 0 of the child is `program`; the child inherits the
// environment (the machine's shared screen included). The value is the child's exit code;
// error file_not_found when no program was found, insufficient_memory when it could not start.
// With `errors` the child's standard error is redirected and its bytes (Shift-JIS, as the
// child wrote them) are collected there.
Result<int> exec(const char* program, std::span<const std::string> arguments,
                 std::string* errors = nullptr);

// 4Ch: end the program with an exit code, after flushing standard output.
[[noreturn]] void terminate(uint8_t exit_code);

// Standard output: the bytes the program writes (Shift-JIS text) reach the console.
void write_stdout(const void* bytes, size_t length);
// Standard error (handle 2): shown at once, after what standard output holds, converted for
// the terminal as standard output is.
void write_stderr(const void* bytes, size_t length);
// The ordinary formatted print, onto standard output.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vprint(const char* format, va_list arguments);

} // namespace pc98::dos
