#include "platform/host/removal_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace pc98::host {
namespace {

constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction earlier[3];

// Read by the handler: no allocation there. A slot is in use while its path is not empty; the
// handler runs in the one thread that arms and disarms them.
constexpr int slot_count = 8;
char armed_paths[slot_count][4096];
int armed = 0;

void remove_and_end(int number)
{
    for (const char* path : armed_paths)
        if (*path)
            unlink(path);  // async-signal-safe
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(number, &plain, nullptr);
    raise(number);
}

void install_handler()
{
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], nullptr, &earlier[i]);
        if (earlier[i].sa_handler != SIG_IGN)  // an ignored signal (nohup) stays ignored
            sigaction(signals[i], &action, nullptr);
    }
}

} // namespace

RemovalOnSignal::RemovalOnSignal(const std::string& path)
{
    if (path.empty() || path.size() >= sizeof armed_paths[0])
        return;
    for (int i = 0; i < slot_count && slot_ < 0; ++i)
        if (!*armed_paths[i])
            slot_ = i;
    if (slot_ < 0)
        return;
    if (armed++ == 0)
        install_handler();
    std::memcpy(armed_paths[slot_], path.c_str(), path.size() + 1);
}

RemovalOnSignal::~RemovalOnSignal()
{
    if (slot_ < 0)
        return;
    armed_paths[slot_][0] = '\0';
    if (--armed == 0)
        for (int i = 0; i < 3; ++i)
            sigaction(signals[i], &earlier[i], nullptr);
}

} // namespace pc98::host
