// A small program for trying the machine's live key input by hand: it prints each key's code
// and whether ESC is down, until a key arrives with ESC down. Ctrl-C ends it (DOS's own break
// handler); with an argument it plays the 2 kHz beep while it runs.
#include <cstring>

#include "platform/dos.h"
#include "platform/host/audio/mixed_output.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "platform/real_mode.h"

int main(int argc, char** argv)
{
    pc98::Settings settings = pc98::Settings::from_environment();
    settings.sound_output = pc98::open_mixed_output;
    return pc98::run_program(settings, [&] {
        const bool beep = argc > 1 && std::strcmp(argv[1], "beep") == 0;
        if (beep)
            pc98::out8(0x37, 0x06);
        pc98::dos::print("press keys; ESC ends\r\n");
        for (;;) {
            uint8_t key = pc98::dos::read_key();
            bool esc = pc98::peek8(0, 0x052A) & 1;
            pc98::dos::print("key %02X%s\r\n", key, esc ? " (ESC down)" : "");
            if (esc)
                break;
        }
        if (beep)
            pc98::out8(0x37, 0x07);
    });
}
