#include "builder/shut_down.h"

#include "builder/build_context.h"
#include "builder/dependencies.h"
#include "builder/diagnostics.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "xms/xms.h"

namespace builder {
namespace {

constexpr uint8_t crt_bios = 0x18;
constexpr uint16_t crt_mode_bx = 0xC0A3;

void set_crt_mode(uint8_t mode)
{
    pc98::Registers registers;
    registers.ax = uint16_t(0x0A00 | mode);
    registers.bx = crt_mode_bx;
    pc98::software_interrupt(crt_bios, registers);
}

void close_pack_file()
{
    if (!context.pack_file_open)
        return;
    pc98::dos::close(context.pack_file);
    context.pack_file_open = false;
}

} // namespace

void show_cursor()
{
    pc98::Registers position;
    position.ax = 0x1300;
    position.dx = 0x0000;
    pc98::software_interrupt(crt_bios, position);
    pc98::Registers display_on;
    display_on.ax = 0x1100;
    pc98::software_interrupt(crt_bios, display_on);
}

void shut_down(uint8_t exit_code)
{
    if (context.picture_store_held) {
        xms::xms_free(context.picture_store);
        context.picture_store_held = 0;
    }
    // Whatever mode the image loader left, the one found at start-up comes back.
    set_crt_mode(context.saved_crt_mode);
    show_cursor();
    pc98::dos::terminate(exit_code);
}

void stop_build(const char* message, uint32_t at, std::string_view explanation)
{
    pc98::dos::print("%s", message);
    report_error(at, explanation);
    close_pack_file();
    shut_down(1);
}

void end_build()
{
    close_pack_file();
    if (!context.dependency_file.empty()) {
        if (std::string reason = write_dependency_file(context.dependency_file); !reason.empty()) {
            report_run_error("the dependency file " + context.dependency_file + " cannot be written: " + reason);
            shut_down(1);
        }
    }
    shut_down(0);
}

} // namespace builder
