#include "platform/machine/machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/machine/memory/bios_data.h"

namespace pc98 {
namespace {

Machine* current_machine = nullptr;

void no_handler() {}

// Conventional memory for the program's blocks ends at A000:0000 and starts above the BIOS
// data area, the resident system and the program's own image (its static data).
constexpr uint16_t program_image_segment = 0x0060;
constexpr uint16_t program_image_paragraphs = 0x0400;  // 16 KB
constexpr uint32_t lowest_arena_segment = program_image_segment + program_image_paragraphs;

uint32_t arena_paragraphs(uint32_t conventional_kb)
{
    return std::min<uint32_t>(conventional_kb * 64, 0xA000 - lowest_arena_segment);
}

} // namespace

Machine* Machine::current() { return current_machine; }

FarPtr Machine::reserve_static_data(uint16_t bytes)
{
    const uint16_t paragraphs = uint16_t((bytes + 15u) / 16u);
    if (static_data_used_ + paragraphs > program_image_paragraphs) {
        std::fprintf(stderr, "pc98: the program's static data outgrew its %u-byte image\n",
                     program_image_paragraphs * 16u);
        std::abort();
    }
    const FarPtr data{uint16_t(program_image_segment + static_data_used_), 0};
    static_data_used_ = uint16_t(static_data_used_ + paragraphs);
    return data;
}

Machine& Machine::running()
{
    if (!current_machine) {
        std::fprintf(stderr, "pc98: a platform call was made while no machine runs (see run_program)\n");
        std::abort();
    }
    return *current_machine;
}

std::unique_ptr<ScreenFile> Machine::open_screen(const Settings& settings, bool& temporary)
{
    if (!settings.screen_path.empty())
        return ScreenFile::open(settings.screen_path);
    const char* directory = std::getenv("TMPDIR");
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/pc98-screen-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary screen file in " + path);
    close(fd);
    temporary = true;
    try {
        return ScreenFile::open(path);
    } catch (...) {
        unlink(path.c_str());
        throw;
    }
}

Machine::Machine(const Settings& settings)
    : settings_(settings),
      screen_(open_screen(settings_, temporary_screen_)),
      ports_(notes_, [this] { return now_ns(); }),
      pegc_(*screen_),
      crt_bios_(memory_, notes_),
      memory_arena_(uint16_t(0xA000 - arena_paragraphs(settings_.conventional_kb)),
                    arena_paragraphs(settings_.conventional_kb)),
      console_(settings_.console, settings_.console_capture),
      keys_(settings_.key_script, notes_)
{
    vectors_.fill(no_handler);
    if (settings_.xms_kb > 0)
        xms_driver_ = std::make_unique<XmsDriver>(settings_.xms_kb, memory_);
    if (!settings_.trace_path.empty() && !ports_.trace_to(settings_.trace_path, settings_.trace_append))
        notes_.once("trace file " + settings_.trace_path + " cannot be created; no trace");
    wire_memory();
    wire_ports();
    wire_firmware();
    fill_bios_data();
}

Machine::~Machine()
{
    files_.close_all();
    console_.finish();
    keys_.release_terminal();
    std::string path = screen_->path();
    screen_.reset();
    if (temporary_screen_)
        unlink(path.c_str());
}

// The memory map: everything not listed is plain RAM.
void Machine::wire_memory()
{
    memory_.map(Pegc::window_a_base, Pegc::window_a_base + Pegc::window_size - 1,
                [this](uint32_t a) { return pegc_.read_window(0, a - Pegc::window_a_base); },
                [this](uint32_t a, uint8_t v) { pegc_.write_window(0, a - Pegc::window_a_base, v); });
    memory_.map(Pegc::window_b_base, Pegc::window_b_base + Pegc::window_size - 1,
                [this](uint32_t a) { return pegc_.read_window(1, a - Pegc::window_b_base); },
                [this](uint32_t a, uint8_t v) { pegc_.write_window(1, a - Pegc::window_b_base, v); });
    memory_.map(Pegc::register_page, Pegc::register_page + AddressSpace::page_size - 1,
                [this](uint32_t a) { return pegc_.read_register(a - Pegc::register_page); },
                [this](uint32_t a, uint8_t v) { pegc_.write_register(a - Pegc::register_page, v); });
}

// The port map.
//   A8h        PEGC palette index          AAh, ACh, AEh  palette green, red, blue
//   6Ah        PEGC mode (write)
void Machine::wire_ports()
{
    auto palette_read = [this](uint16_t port) { return pegc_.read_palette_port(port); };
    auto palette_write = [this](uint16_t port, uint8_t v) { pegc_.write_palette_port(port, v); };
    for (uint16_t port : {0xA8, 0xAA, 0xAC, 0xAE})
        map_ports(port, port, palette_read, palette_write);
    map_ports(0x6A, 0x6A, nullptr, [this](uint16_t, uint8_t v) { pegc_.write_mode_port(v); });
}

// INT 18h: the CRT BIOS. INT 2Fh: the multiplex interrupt, where the XMS driver answers.
void Machine::wire_firmware()
{
    set_service(0x18, [this](Registers& r) { crt_bios_.interrupt(r); });
    set_service(0x2F, [this](Registers& r) {
        if (xms_driver_)
            xms_driver_->multiplex(r);
    });
    if (xms_driver_)
        set_far_entry(XmsDriver::entry, [this](Registers& r) { xms_driver_->control(r); });
}

void Machine::fill_bios_data()
{
    if (settings_.timer_2mhz)
        memory_.write8(bios_data::system_flags, bios_data::timer_2mhz_bit);
}

void Machine::map_ports(uint16_t first, uint16_t last, PortRead read, PortWrite write)
{
    ports_.map(first, last, std::move(read), std::move(write));
}

void Machine::set_service(uint8_t vector, Service service) { services_[vector] = std::move(service); }

void Machine::set_far_entry(FarPtr entry, Service service)
{
    far_entries_.emplace_back(entry, std::move(service));
}

void Machine::software_interrupt(uint8_t vector, Registers& registers)
{
    if (services_[vector])
        services_[vector](registers);
    else
        deliver(vector);
}

void Machine::far_call(FarPtr entry, Registers& registers)
{
    for (auto& [address, service] : far_entries_) {
        if (address == entry) {
            service(registers);
            return;
        }
    }
    char message[64];
    std::snprintf(message, sizeof message, "far call to %04X:%04X, where no code is", entry.segment,
                  entry.offset);
    notes_.once(message);
}

void Machine::set_vector(uint8_t number, InterruptHandler handler)
{
    vectors_[number] = handler ? handler : no_handler;
}

void Machine::deliver(uint8_t number)
{
    bool flag = interrupt_flag_;
    interrupt_flag_ = false;
    vectors_[number]();
    interrupt_flag_ = flag;
}

void Machine::set_interrupt_flag(bool set)
{
    bool was_set = interrupt_flag_;
    interrupt_flag_ = set;
    if (set && !was_set)
        for (auto& hook : interrupts_enabled_hooks_)
            hook();
}

void Machine::run_until(uint64_t time_ns)
{
    if (run_until_)
        run_until_(time_ns);
    else
        virtual_now_ns_ = std::max(virtual_now_ns_, time_ns);
}

void Machine::set_clock(std::function<uint64_t()> now, std::function<void(uint64_t)> run_until)
{
    now_ = std::move(now);
    run_until_ = std::move(run_until);
}

void Machine::idle()
{
    for (auto& hook : idle_hooks_)
        hook();
}

std::vector<std::pair<std::string, std::string>> Machine::prepare_for_child()
{
    console_.flush();
    keys_.release_terminal();
    ports_.flush_trace();
    std::vector<std::pair<std::string, std::string>> environment{{"PC98_SCREEN", screen_->path()}};
    if (!settings_.trace_path.empty())
        environment.emplace_back("PC98_TRACE_APPEND", "1");
    return environment;
}

MachineSession::MachineSession(const Settings& settings)
{
    if (current_machine)
        throw std::logic_error("a machine is already running in this process");
    machine_ = std::make_unique<Machine>(settings);
    current_machine = machine_.get();
}

MachineSession::~MachineSession()
{
    current_machine = nullptr;
    machine_.reset();
}

} // namespace pc98
