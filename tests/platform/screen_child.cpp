// A child program for the tests: draws one pixel and one palette entry on the shared screen,
// as the image loader does, and ends with the exit code given as its argument.
#include <cstdlib>

#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/program.h"
#include "platform/real_mode.h"

int main(int argc, char** argv)
{
    int code = argc > 1 ? std::atoi(argv[1]) : 0;
    return pc98::run_program([code] {
        pc98::poke8(0xE000, 0x0100, 0);
        pc98::poke16(0xE000, 0x0004, 3);
        pc98::poke8(0xA800, 0x0102, 0xAB);  // VRAM offset 3 * 32768 + 258
        pc98::out8(0xA8, 17);
        pc98::out8(0xAC, 0xCD);
        pc98::dos::terminate(uint8_t(code));
    });
}
