// DOS console output, key input, program start (4B00h) and program end (4Ch).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/child_process.h"
#include "platform/in_process.h"
#include "platform/host/host_names.h"
#include "platform/machine/dos/program_search.h"
#include "platform/machine/machine.h"
#include "platform/machine/program_end.h"

namespace pc98::dos {

void write_stdout(const void* bytes, size_t length) { Machine::running().dos_call().console().write(bytes, length); }

// Where both streams meet (a terminal, `2>&1`, a make log), a message on standard error begins
// a line of its own, so that editors and make find its "file:line:" even after standard
// output's last text left its line open; standard output keeps its bytes.
void write_stderr(const void* bytes, size_t length)
{
    Machine& machine = Machine::running().dos_call();
    Console& out = machine.console();
    Console& errors = machine.error_console();
    out.flush();
    bool shared = out.same_place_as(errors);
    if (shared && length > 0 && !out.at_line_start() && static_cast<const char*>(bytes)[0] != '\n')
        errors.write("\n", 1);
    errors.write(bytes, length);
    errors.flush();
    if (shared)
        out.written_over();
}

void vprint(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    char small[512];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    if (size_t(length) < sizeof small) {
        write_stdout(small, size_t(length));
        return;
    }
    std::vector<char> large(size_t(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    write_stdout(large.data(), size_t(length));
}

void print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vprint(format, arguments);
    va_end(arguments);
}

bool key_waiting() { return Machine::running().dos_call().key_waiting(); }

uint8_t read_key() { return Machine::running().dos_call().read_key(); }

Result<int> exec(const char* program, std::span<const std::string> arguments, std::string* errors)
{
    Machine& machine = Machine::running().dos_call();
    auto file = machine.program_search().find(program, std::getenv("PATH"));
    if (!file)
        return {0, Error::file_not_found};
    auto environment = machine.prepare_for_child(errors != nullptr);
    if (ProgramEntry entry = in_process_entry(*file))
        return {run_in_process(entry, arguments, environment, errors)};
    auto exit_code = host::run_child(*file, program, arguments, environment, errors);
    if (!exit_code)
        return {0, Error::insufficient_memory};
    return {*exit_code};
}

std::string program_path()
{
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? host::dos_name_of(std::string_view(buffer.data(), size_t(length))) : std::string();
}

[[noreturn]] void terminate(uint8_t exit_code)
{
    Machine* machine = Machine::current();
    if (!machine) {
        std::fflush(stdout);
        std::exit(exit_code);
    }
    machine->console().flush();
    throw ProgramEnd{exit_code};
}

} // namespace pc98::dos
