#include "builder/start_up.h"

#include <algorithm>
#include <cstring>

#include "builder/build_context.h"
#include "builder/dependencies.h"
#include "builder/diagnostics.h"
#include "builder/output_checks.h"
#include "builder/palette_checks.h"
#include "builder/script_interpreter.h"
#include "builder/shut_down.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "xms/xms.h"

namespace builder {
namespace {

constexpr uint16_t picture_store_kb = 640;

void print_banner()
{
    pc98::dos::print("tov ver %s  %s\n\n", version, pc98::sjis("グラフィックパック作成ツール"));
}

uint8_t sense_crt_mode()
{
    pc98::Registers registers;
    registers.ax = 0x0B00;
    registers.bx = 0xC0A3;
    pc98::software_interrupt(0x18, registers);
    return registers.al();
}

void hold_picture_store()
{
    if (xms::xms_present() != xms::driver_installed) {
        pc98::dos::print("%s", pc98::sjis("ＸＭＳが使用できません"));
        report_run_error("no XMS driver: tov needs 640 KB of extended memory");
        shut_down(1);
    }
    xms::xms_get_entry();
    uint16_t handle = xms::xms_alloc(picture_store_kb);
    if (handle == 0) {
        pc98::dos::print("%s", pc98::sjis("ＥＭＢが確保できません"));
        report_run_error("the XMS driver refused a block of 640 KB of extended memory");
        shut_down(1);
    }
    context.picture_store = handle;
    context.picture_store_held = 1;
}

[[noreturn]] void refuse_script(const char* utf8_message, const std::string& path, const std::string& text)
{
    pc98::dos::print(pc98::sjis(utf8_message), path.c_str());
    report_run_error(path + ": " + text);
    shut_down(1);
}

// Reads the whole file (at most script_capacity bytes) behind the sentinel-terminated buffer.
bool read_script(pc98::dos::FileHandle file)
{
    context.script_buffer[0] = 0;
    uint32_t total = 0;
    while (total < script_capacity) {
        auto got = pc98::dos::read(file, context.script_buffer.data() + total,
                                   uint16_t(script_capacity - total));
        if (!got)
            return false;
        if (got.value == 0)
            break;
        total += got.value;
    }
    context.script_length = total;
    context.script_buffer[total] = 0;
    return true;
}

// "--depfile FILE" before the script name (no DOS script is named "--depfile"): the index of
// the script's argument.
int take_dependency_option(int argc, const char* const argv[])
{
    if (argc < 2 || std::strcmp(argv[1], "--depfile") != 0)
        return 1;
    if (argc < 4) {
        pc98::dos::print("Usage : tov [--depfile FILE] file[.mak]\n");
        report_run_error("--depfile takes a file name, then the build script");
        shut_down(1);
    }
    context.dependency_file = argv[2];
    // The file is written at the end; a folder it cannot be made in is told now, before the
    // build spends its time and touches the pack.
    if (pc98::dos::Error error = pc98::dos::creatable(argv[2]); error != pc98::dos::Error::none) {
        report_run_error("the dependency file " + context.dependency_file + " cannot be written: " +
                         (error == pc98::dos::Error::path_not_found ? "its folder does not exist"
                                                                    : "it may not be written there"));
        shut_down(1);
    }
    return 3;
}

} // namespace

void print_usage() { pc98::dos::print("Usage : tov file[.mak]\n"); }

std::string completed_script_name(const std::string& argument)
{
    if (argument.find('.') == std::string::npos)
        return argument + ".mak";
    return argument;
}

void open_script(const std::string& path)
{
    auto opened = pc98::dos::open(path.c_str(), pc98::dos::Access::read);
    if (!opened)
        refuse_script("%s が見つかりません\n", path, "no such build script");
    pc98::dos::FileHandle file = opened.value;

    auto length = pc98::dos::seek(file, 0, pc98::dos::SeekOrigin::end);
    pc98::dos::seek(file, 0, pc98::dos::SeekOrigin::start);
    if (!length) {
        pc98::dos::close(file);
        refuse_script("%s が読み込めません\n", path, "the build script cannot be read");
    }
    if (length.value > script_capacity) {
        pc98::dos::close(file);
        refuse_script("%s が長すぎます\n", path, "the build script has " + std::to_string(length.value) +
                                                   " bytes; it may have at most 8192");
    }
    bool read_ok = read_script(file);
    pc98::dos::close(file);
    if (!read_ok)
        refuse_script("%s が読み込めません\n", path, "the build script cannot be read");

    keep_script_text(path, {reinterpret_cast<const char*>(context.script_buffer.data()), context.script_length});
    if (context.script_length < 3 || std::memcmp(context.script_buffer.data(), "TOV", 3) != 0) {
        pc98::dos::print(pc98::sjis("%s が異常です\n"), path.c_str());
        report_error(0, "a build script begins with \"TOV\" (upper case)");
        shut_down(1);
    }
    note_script(path);
    check_script_against_outputs();
}

void start_up(int argc, const char* const argv[])
{
    reset_context();
    forget_script_text();
    forget_palette_checks();
    forget_dependencies();
    print_banner();
    context.saved_crt_mode = sense_crt_mode();
    hold_picture_store();
    int script_argument = take_dependency_option(argc, argv);
    if (argc <= script_argument) {
        print_usage();
        shut_down(0);
    }
    // The name is kept in a string: host paths are longer than the 31 characters of DOS.
    open_script(completed_script_name(argv[script_argument]));
    context.cursor = 0;
    run_script();
}

} // namespace builder
