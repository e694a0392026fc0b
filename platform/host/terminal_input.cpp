#include "platform/host/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iterator>

namespace pc98::host {
namespace {

// One terminal per process: its saved mode is what every way out puts back.
struct SavedMode {
    int fd = -1;
    bool raw = false;
    termios original{};
};
SavedMode saved;

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
struct sigaction previous_actions[std::size(fatal_signals)];

void put_back_mode()
{
    if (saved.raw) {
        tcsetattr(saved.fd, TCSANOW, &saved.original);
        saved.raw = false;
    }
}

void on_fatal_signal(int signal)
{
    put_back_mode();  // tcsetattr is async-signal-safe
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void on_terminate()
{
    put_back_mode();
    if (previous_terminate)
        previous_terminate();
    std::abort();
}

void install_guards()
{
    static bool process_guards = false;
    if (!process_guards) {
        std::atexit(put_back_mode);
        previous_terminate = std::set_terminate(on_terminate);
        process_guards = true;
    }
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(fatal_signals); ++i)
        sigaction(fatal_signals[i], &action, &previous_actions[i]);
}

void remove_guards()
{
    for (size_t i = 0; i < std::size(fatal_signals); ++i)
        sigaction(fatal_signals[i], &previous_actions[i], nullptr);
}

} // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd), is_terminal_(isatty(fd) == 1) {}

TerminalInput::~TerminalInput() { restore(); }

void TerminalInput::enter_raw_mode()
{
    if (!is_terminal_ || saved.raw)
        return;
    termios mode;
    if (tcgetattr(fd_, &mode) != 0)
        return;
    saved.fd = fd_;
    saved.original = mode;
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    mode.c_iflag &= ~tcflag_t(IXON | ICRNL);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    install_guards();
    if (tcsetattr(fd_, TCSANOW, &mode) == 0)
        saved.raw = true;
    else
        remove_guards();
}

void TerminalInput::restore()
{
    if (saved.raw && saved.fd == fd_) {
        put_back_mode();
        remove_guards();
    }
}

bool TerminalInput::byte_waiting(int timeout_ms)
{
    if (lookahead_)
        return true;
    if (ended_)
        return false;
    enter_raw_mode();
    pollfd request{fd_, POLLIN, 0};
    if (poll(&request, 1, timeout_ms) <= 0)
        return false;
    uint8_t byte;
    ssize_t got = ::read(fd_, &byte, 1);
    if (got == 1) {
        lookahead_ = byte;
        return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN))
        ended_ = true;
    return false;
}

std::optional<uint8_t> TerminalInput::read_byte()
{
    if (lookahead_) {
        uint8_t byte = *lookahead_;
        lookahead_.reset();
        return byte;
    }
    if (ended_)
        return std::nullopt;
    enter_raw_mode();
    for (;;) {
        uint8_t byte;
        ssize_t got = ::read(fd_, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        ended_ = true;
        return std::nullopt;
    }
}

} // namespace pc98::host
