// The emulated PC-9821: it owns the chips and services and wires them together. The port map
// and the memory map are both here, in one place each. Chips added later register their ports
// with map_ports(), raise interrupts through deliver(), and may take over the clock.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/host/screen_file.h"
#include "platform/machine/bios/crt_bios.h"
#include "platform/machine/console/console.h"
#include "platform/machine/dos/file_table.h"
#include "platform/machine/dos/keys.h"
#include "platform/machine/dos/memory_arena.h"
#include "platform/machine/memory/address_space.h"
#include "platform/machine/notes.h"
#include "platform/machine/pegc/pegc.h"
#include "platform/machine/port_bus.h"
#include "platform/machine/settings.h"
#include "platform/machine/xms_driver/xms_driver.h"

namespace pc98 {

class Machine {
public:
    using Service = std::function<void(Registers&)>;

    // Throws std::runtime_error when the screen file cannot be opened or created.
    explicit Machine(const Settings& settings);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the platform calls reach; null when none runs.
    static Machine* current();
    // As current(), ending the process with a message when no machine runs.
    static Machine& running();

    const Settings& settings() const { return settings_; }
    Notes& notes() { return notes_; }

    // I/O ports. A later mapping of a port replaces an earlier one.
    void map_ports(uint16_t first, uint16_t last, PortRead read, PortWrite write);
    uint8_t in8(uint16_t port) { return ports_.in8(port); }
    void out8(uint16_t port, uint8_t value) { ports_.out8(port, value); }

    AddressSpace& memory() { return memory_; }
    // Room in the program's image for static buffers a driver reaches by segment:offset.
    FarPtr reserve_static_data(uint16_t bytes);

    // Firmware and resident drivers: INT n answered with registers, far-called entries.
    void set_service(uint8_t vector, Service service);
    void set_far_entry(FarPtr entry, Service service);
    void software_interrupt(uint8_t vector, Registers& registers);
    void far_call(FarPtr entry, Registers& registers);

    // The vector table (256 handlers; the default one does nothing) and the interrupt flag.
    InterruptHandler vector(uint8_t number) const { return vectors_[number]; }
    void set_vector(uint8_t number, InterruptHandler handler);
    // Runs the handler of `number` as the processor would: with the flag cleared, and the
    // flag as it was afterwards (IRET).
    void deliver(uint8_t number);
    bool interrupt_flag() const { return interrupt_flag_; }
    void set_interrupt_flag(bool set);
    // Called each time the flag becomes set (pending interrupts may be served then).
    void on_interrupts_enabled(std::function<void()> hook) { interrupts_enabled_hooks_.push_back(std::move(hook)); }

    // Time. Until a scheduler takes over the clock, time is a plain virtual count that only
    // waiting for a scripted key moves forward.
    uint64_t now_ns() const { return now_ ? now_() : virtual_now_ns_; }
    void run_until(uint64_t time_ns);
    void set_clock(std::function<uint64_t()> now, std::function<void(uint64_t)> run_until);
    // Called while the program waits for terminal input (the machine's time runs then).
    void idle();
    void on_idle(std::function<void()> hook) { idle_hooks_.push_back(std::move(hook)); }

    // Before a child program runs: output flushed, the terminal in its own mode. The value is
    // what the child's environment gets on top of this process's.
    std::vector<std::pair<std::string, std::string>> prepare_for_child();

    // The chips and services.
    ScreenFile& screen() { return *screen_; }
    Pegc& pegc() { return pegc_; }
    CrtBios& crt_bios() { return crt_bios_; }
    XmsDriver* xms_driver() { return xms_driver_.get(); }  // null with PC98_XMS_KB=0
    dos::MemoryArena& memory_arena() { return memory_arena_; }
    dos::FileTable& files() { return files_; }
    Console& console() { return console_; }
    dos::KeyInput& keys() { return keys_; }

private:
    static std::unique_ptr<ScreenFile> open_screen(const Settings& settings, bool& temporary);
    void wire_memory();
    void wire_ports();
    void wire_firmware();
    void fill_bios_data();

    Settings settings_;
    Notes notes_;
    bool temporary_screen_ = false;
    std::unique_ptr<ScreenFile> screen_;
    AddressSpace memory_;
    PortBus ports_;
    Pegc pegc_;
    CrtBios crt_bios_;
    std::unique_ptr<XmsDriver> xms_driver_;
    dos::MemoryArena memory_arena_;
    dos::FileTable files_;
    Console console_;
    dos::KeyInput keys_;

    std::array<Service, 256> services_;
    std::vector<std::pair<FarPtr, Service>> far_entries_;
    std::array<InterruptHandler, 256> vectors_;
    bool interrupt_flag_ = true;
    std::vector<std::function<void()>> interrupts_enabled_hooks_;

    uint16_t static_data_used_ = 0;  // paragraphs of the program image handed out
    uint64_t virtual_now_ns_ = 0;
    std::function<uint64_t()> now_;
    std::function<void(uint64_t)> run_until_;
    std::vector<std::function<void()>> idle_hooks_;
};

// Makes a machine current for its lifetime (one at a time in a process), and tears it down:
// open files closed, memory blocks returned, console flushed, a temporary screen removed.
class MachineSession {
public:
    explicit MachineSession(const Settings& settings);
    ~MachineSession();
    MachineSession(const MachineSession&) = delete;
    MachineSession& operator=(const MachineSession&) = delete;
    Machine& machine() { return *machine_; }

private:
    std::unique_ptr<Machine> machine_;
};

} // namespace pc98
