// tov: the graphics pack builder.
#include "builder/start_up.h"
#include "platform/program.h"

int main(int argc, char** argv)
{
    return pc98::run_program([&] { builder::start_up(argc, argv); });
}
