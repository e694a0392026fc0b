#include "platform/machine/machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/machine/bios/interrupt_vectors.h"
#include "platform/machine/memory/bios_data.h"

namespace pc98 {
namespace {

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

void Machine::none_running()
{
    std::fprintf(stderr, "pc98: a platform call was made while no machine runs (see run_program)\n");
    std::abort();
}

std::unique_ptr<ScreenFile> Machine::open_screen(const Settings& settings, bool& temporary)
{
    // A run's child programs share the screen their run has locked.
    if (!settings.screen_path.empty())
        return ScreenFile::open(settings.screen_path,
                                settings.screen_held ? ScreenFile::Use::shared : ScreenFile::Use::locked);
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
      key_script_(dos::KeyInput::load_script(settings_.key_script)),
      screen_(open_screen(settings_, temporary_screen_)),
      ports_(notes_, [this] { return now_ns(); }),
      pit_(scheduler_, settings_.timer_2mhz ? IntervalTimer::clock_2mhz : IntervalTimer::clock_2_5mhz),
      retrace_(scheduler_),
      keyboard_(scheduler_),
      pegc_(*screen_),
      crt_bios_(memory_, notes_),
      memory_arena_(uint16_t(0xA000 - arena_paragraphs(settings_.conventional_kb)),
                    arena_paragraphs(settings_.conventional_kb)),
      console_(settings_.console, settings_.console_capture),
      error_console_(settings_.error_console.value_or(settings_.console), settings_.error_capture, 2),
      keys_(std::move(key_script_), scheduler_, keyboard_)
{
    if (temporary_screen_)
        screen_removal_ = std::make_unique<host::RemovalOnSignal>(screen_->path());
    bios::fill_vector_table(vectors_);
    if (settings_.xms_kb > 0)
        xms_driver_ = std::make_unique<XmsDriver>(settings_.xms_kb, memory_);
    open_outputs();
    wire_memory();
    wire_chips();
    wire_sound();
    wire_ports();
    wire_firmware();
    fill_bios_data();
}

Machine::~Machine()
{
    finish_outputs();
    files_.close_all();
    console_.finish();
    error_console_.finish();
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
                [this](uint32_t a, uint8_t v) { pegc_.write_window(0, a - Pegc::window_a_base, v); },
                [this](uint32_t a, uint8_t* d, uint32_t n) { pegc_.read_window_block(0, a - Pegc::window_a_base, d, n); },
                [this](uint32_t a, const uint8_t* s, uint32_t n) { pegc_.write_window_block(0, a - Pegc::window_a_base, s, n); });
    memory_.map(Pegc::window_b_base, Pegc::window_b_base + Pegc::window_size - 1,
                [this](uint32_t a) { return pegc_.read_window(1, a - Pegc::window_b_base); },
                [this](uint32_t a, uint8_t v) { pegc_.write_window(1, a - Pegc::window_b_base, v); },
                [this](uint32_t a, uint8_t* d, uint32_t n) { pegc_.read_window_block(1, a - Pegc::window_b_base, d, n); },
                [this](uint32_t a, const uint8_t* s, uint32_t n) { pegc_.write_window_block(1, a - Pegc::window_b_base, s, n); });
    memory_.map(Pegc::register_page, Pegc::register_page + AddressSpace::page_size - 1,
                [this](uint32_t a) { return pegc_.read_register(a - Pegc::register_page); },
                [this](uint32_t a, uint8_t v) { pegc_.write_register(a - Pegc::register_page, v); });
}

// The port map: every port the machine answers, with its device. Ports not listed read FFh
// and drop writes, with a note (port_bus.h); a null handler leaves one direction unconnected
// without a note.
void Machine::wire_ports()
{
    struct PortEntry {
        uint16_t port;
        const char* device;  // for the reader of this table
        PortRead read;
        PortWrite write;
    };
    auto pic = [](Pic8259& chip, int index) -> std::pair<PortRead, PortWrite> {
        return {[&chip, index](uint16_t) { return chip.read(index); },
                [&chip, index](uint16_t, uint8_t v) { chip.write(index, v); }};
    };
    auto [master_0_read, master_0_write] = pic(pics_.master(), 0);
    auto [master_1_read, master_1_write] = pic(pics_.master(), 1);
    auto [slave_0_read, slave_0_write] = pic(pics_.slave(), 0);
    auto [slave_1_read, slave_1_write] = pic(pics_.slave(), 1);
    auto timer_read = [this](int index) -> PortRead { return [this, index](uint16_t) { return pit_.read(index); }; };
    auto timer_write = [this](int index) -> PortWrite {
        return [this, index](uint16_t, uint8_t v) { pit_.write(index, v); };
    };
    auto palette_read = [this](uint16_t port) { return pegc_.read_palette_port(port); };
    auto palette_write = [this](uint16_t port, uint8_t v) { pegc_.write_palette_port(port, v); };

    const PortEntry map[] = {
        {0x00, "interrupt controller, master: ICW1, OCW2, OCW3 / IRR, ISR", master_0_read, master_0_write},
        {0x02, "interrupt controller, master: ICW2-4, mask", master_1_read, master_1_write},
        {0x08, "interrupt controller, slave: ICW1, OCW2, OCW3 / IRR, ISR", slave_0_read, slave_0_write},
        {0x0A, "interrupt controller, slave: ICW2-4, mask", slave_1_read, slave_1_write},
        {0x35, "system port: port C", [this](uint16_t) { return system_port_.read(0); },
         [this](uint16_t, uint8_t v) { system_port_.write(0, v); }},
        {0x37, "system port: bit set/reset", nullptr,
         [this](uint16_t, uint8_t v) {
             sound_touched();  // the buzzer gate
             system_port_.write(1, v);
         }},
        {0x5F, "I/O delay: writes only take time on the hardware", nullptr, [](uint16_t, uint8_t) {}},
        {0x64, "vertical retrace: re-arm the interrupt", nullptr, [this](uint16_t, uint8_t v) { retrace_.write(0, v); }},
        {0x6A, "PEGC mode", nullptr, [this](uint16_t, uint8_t v) { pegc_.write_mode_port(v); }},
        {0x71, "interval timer counter 0 (system timer, IRQ 0)", timer_read(0), timer_write(0)},
        {0x73, "interval timer counter 1 (beeper)", timer_read(1), timer_write(1)},
        {0x75, "interval timer counter 2 (serial clock)", timer_read(2), timer_write(2)},
        {0x77, "interval timer control word", nullptr, timer_write(3)},
        {0xA8, "PEGC palette index", palette_read, palette_write},
        {0xAA, "PEGC palette green", palette_read, palette_write},
        {0xAC, "PEGC palette red", palette_read, palette_write},
        {0xAE, "PEGC palette blue", palette_read, palette_write},
        {0x3FD9, "interval timer counter 0 (alias)", timer_read(0), timer_write(0)},
        {0x3FDB, "interval timer counter 1 (alias)", timer_read(1), timer_write(1)},
        {0x3FDD, "interval timer counter 2 (alias)", timer_read(2), timer_write(2)},
        {0x3FDF, "interval timer control word (alias)", nullptr, timer_write(3)},
        // What this port drives lies outside the machine as modelled: it keeps the byte last
        // written and reads it back.
        {0xFE8E, "latch", [this](uint16_t) { return port_fe8e_; }, [this](uint16_t, uint8_t v) { port_fe8e_ = v; }},
    };
    for (const PortEntry& entry : map)
        map_ports(entry.port, entry.port, entry.read, entry.write);
    wire_board86_ports();
}

// The timing chips and the keyboard, as the firmware leaves them.
//   counter 0 OUT -> IRQ 0        counter 1 OUT -> beeper speaker    system port bit 3 -> buzzer gate
//   vertical retrace -> IRQ 2     key-state bitmap -> 0000:052A..0539   counter 2 -> nothing
void Machine::wire_chips()
{
    pics_.reset_as_bios_leaves();
    pit_.leave_unwired(2);  // the serial interface is not modelled
    pit_.on_out[0] = [this](bool level, Ticks) { pics_.set_irq(0, level); };
    pit_.on_out[1] = [this](bool level, Ticks when) { speaker_.set_counter_output(when, level); };
    pit_.reset_as_bios_leaves();
    system_port_.on_buzzer_gate = [this](bool on) { speaker_.set_gate(scheduler_.now(), on); };
    retrace_.on_interrupt = [this](bool level) { pics_.set_irq(2, level); };
    keyboard_.on_key_state_byte = [this](uint16_t address, uint8_t value) { memory_.write8(address, value); };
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
    take_interrupts();
}

void Machine::far_call(FarPtr entry, Registers& registers)
{
    for (auto& [address, service] : far_entries_) {
        if (address == entry) {
            service(registers);
            take_interrupts();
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
    vectors_[number] = handler ? handler : bios::return_at_once;
}

std::vector<std::pair<std::string, std::string>> Machine::prepare_for_child(bool keep_errors)
{
    console_.flush();
    error_console_.flush();
    keys_.release_terminal();
    ports_.flush_trace();
    std::vector<std::pair<std::string, std::string>> environment;
    environment.emplace_back("PC98_SCREEN", screen_->path());
    environment.emplace_back("PC98_SCREEN_HELD", "1");
    if (trace_file_)  // the child's accesses join this run's trace where it is being written
        environment.emplace_back("PC98_TRACE", trace_file_->temporary_path());
    if (!settings_.trace_path.empty())
        environment.emplace_back("PC98_TRACE_APPEND", "1");
    if (sound_file_)  // the sound file is this run's alone
        environment.emplace_back("PC98_AUDIO", "none");
    if (keep_errors)
        environment.emplace_back("PC98_ERROR_CONSOLE", "sjis");
    if (std::string held = drives_->held_for_child(); !held.empty())
        environment.emplace_back("PC98_DRIVES_HELD", held);
    return environment;
}

MachineSession::MachineSession(const Settings& settings)
{
    if (Machine::current_)
        throw std::logic_error("a machine is already running in this process");
    machine_ = std::make_unique<Machine>(settings);
    Machine::current_ = machine_.get();
}

MachineSession::MachineSession(const Settings& settings, Started) : starter_(Machine::current_)
{
    Machine::current_ = nullptr;
    try {
        machine_ = std::make_unique<Machine>(settings);
    } catch (...) {
        Machine::current_ = starter_;
        throw;
    }
    if (starter_)
        machine_->share_drives_of(*starter_);
    Machine::current_ = machine_.get();
}

MachineSession::~MachineSession()
{
    if (starter_ && machine_)  // what a program started in this process read, its run read too
        for (const std::string& path : machine_->files_read())
            starter_->note_read(path);
    Machine::current_ = nullptr;
    machine_.reset();
    Machine::current_ = starter_;
}

} // namespace pc98
