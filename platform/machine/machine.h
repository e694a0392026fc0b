// The emulated PC-9821: it owns the chips and services and wires them together. The port map
// and the memory map are both here, in one place each.
//
// Time: the scheduler is the machine's one clock. The program's own code (the main line and its
// interrupt handlers) takes no time; time passes only where the program waits: reading a key
// (until one is there), testing for a key (1 ms of machine time per test that finds none) and
// run_until(). With a key script the machine then runs as fast as it can; with keys from the
// host it follows the host's clock, or the sound device's while one plays (live_clock.h).
//
// Interrupts: a hardware interrupt is taken between two steps of the program, when the
// processor's flag is set and the controllers' INT line is up: the request is acknowledged and
// the vector's handler runs, with the flag cleared until it returns. The steps are: setting the
// flag (STI), every port access, DOS call, BIOS or driver call, and every instant of a wait. A
// handler that sets the flag again may be interrupted in turn (up to max_nesting deep).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/cpu.h"
#include "platform/host/output_file.h"
#include "platform/host/removal_on_signal.h"
#include "platform/host/screen_file.h"
#include "platform/machine/bios/crt_bios.h"
#include "platform/machine/console/console.h"
#include "platform/machine/dos/drives.h"
#include "platform/machine/dos/file_table.h"
#include "platform/machine/dos/keys.h"
#include "platform/machine/dos/memory_arena.h"
#include "platform/machine/dos/program_search.h"
#include "platform/machine/keyboard/keyboard.h"
#include "platform/machine/live_clock.h"
#include "platform/machine/memory/address_space.h"
#include "platform/machine/notes.h"
#include "platform/machine/pcm86/pcm86.h"
#include "platform/machine/pegc/pegc.h"
#include "platform/machine/pic/interrupt_controllers.h"
#include "platform/machine/pit/interval_timer.h"
#include "platform/machine/port_bus.h"
#include "platform/machine/scheduler/scheduler.h"
#include "platform/machine/settings.h"
#include "platform/machine/sound_chip/sound_chip.h"
#include "platform/machine/speaker/speaker.h"
#include "platform/machine/system_port/system_port.h"
#include "platform/machine/vertical_retrace/vertical_retrace.h"
#include "platform/machine/xms_driver/xms_driver.h"
#include "platform/machine/sound_output.h"

namespace pc98 {

class Machine {
public:
    using Service = std::function<void(Registers&)>;

    static constexpr int max_nesting = 8;       // interrupts taken inside handlers
    static constexpr int max_per_instant = 1000;  // a request that keeps coming back (a stuck
                                                  // level-triggered line) waits for time to pass
    static constexpr int live_poll_ms = 2;      // how often a live wait looks at the host
    static constexpr Ticks key_test_time = ticks_per_millisecond;  // per key test finding none
    static constexpr Ticks render_period = 5 * ticks_per_millisecond;

    // Throws std::runtime_error when the screen file cannot be opened or created, when the
    // key script cannot be read or has a bad line, or when the sound file or the trace is
    // refused (host/output_file.h).
    explicit Machine(const Settings& settings);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the platform calls reach; null when none runs.
    static Machine* current() { return current_; }
    // As current(), ending the process with a message when no machine runs. In line: every
    // port access of a program goes through it.
    static Machine& running()
    {
        if (!current_) [[unlikely]]
            none_running();
        return *current_;
    }

    const Settings& settings() const { return settings_; }
    Notes& notes() { return notes_; }

    // I/O ports. A later mapping of a port replaces an earlier one.
    void map_ports(uint16_t first, uint16_t last, PortRead read, PortWrite write);
    // An access from the program: a step after which interrupts may be taken.
    uint8_t in8(uint16_t port);
    void out8(uint16_t port, uint8_t value);

    AddressSpace& memory() { return memory_; }
    // Room in the program's image for static buffers a driver reaches by segment:offset.
    FarPtr reserve_static_data(uint16_t bytes);

    // Firmware and resident drivers: INT n answered with registers, far-called entries.
    void set_service(uint8_t vector, Service service);
    void set_far_entry(FarPtr entry, Service service);
    void software_interrupt(uint8_t vector, Registers& registers);
    void far_call(FarPtr entry, Registers& registers);

    // The vector table (bios/interrupt_vectors.h) and the interrupt flag.
    InterruptHandler vector(uint8_t number) const { return vectors_[number]; }
    void set_vector(uint8_t number, InterruptHandler handler);
    // Runs the handler of `number` as the processor would: with the flag cleared, and the
    // flag as it was afterwards (IRET).
    void deliver(uint8_t number);
    bool interrupt_flag() const { return interrupt_flag_; }
    void set_interrupt_flag(bool set);  // setting it is a step (pending interrupts are taken)
    // A step of the program: takes the pending hardware interrupts while the flag allows.
    void take_interrupts();
    // A DOS call: a step; the value is this machine.
    Machine& dos_call();

    // Time.
    Ticks now() const { return scheduler_.now(); }
    uint64_t now_ns() const { return scheduler_.now_ns(); }
    // The program waits until machine time `time_ns`: the chips run and interrupts are taken.
    void run_until(uint64_t time_ns);
    void run_to(Ticks time);
    // DOS 0Bh and 07h (see the time rules above); the keys come from dos::KeyInput.
    bool key_waiting();
    uint8_t read_key();

    // Before a child program runs: output flushed, the terminal in its own mode. The value is
    // what the child's environment gets on top of this process's.
    // With `keep_errors` the child writes its standard error as Shift-JIS bytes, for this
    // program to read back.
    std::vector<std::pair<std::string, std::string>> prepare_for_child(bool keep_errors = false);

    // A file the program opened for reading, by its host path: the sound file and the trace
    // are never put in the place of one.
    void note_read(const std::string& host_path) { files_read_.push_back(host_path); }
    const std::vector<std::string>& files_read() const { return files_read_; }
    // Puts the sound file (when something sounded) and the trace in their places, once. False,
    // with a message on the error stream, when one of them would replace a file the run read:
    // that file is left as it was.
    bool finish_outputs();

    // The chips and services.
    ScreenFile& screen() { return *screen_; }
    Pegc& pegc() { return pegc_; }
    CrtBios& crt_bios() { return crt_bios_; }
    XmsDriver* xms_driver() { return xms_driver_.get(); }  // null with PC98_XMS_KB=0
    dos::MemoryArena& memory_arena() { return memory_arena_; }
    dos::FileTable& files() { return files_; }
    dos::Drives& drives() { return *drives_; }
    // A program the running one starts in this process works on the same drives.
    void share_drives_of(const Machine& starter) { drives_ = starter.drives_; }
    Console& console() { return console_; }
    Console& error_console() { return error_console_; }
    dos::KeyInput& keys() { return keys_; }
    dos::ProgramSearch& program_search() { return program_search_; }
    Scheduler& scheduler() { return scheduler_; }
    InterruptControllers& interrupt_controllers() { return pics_; }
    IntervalTimer& interval_timer() { return pit_; }
    Keyboard& keyboard() { return keyboard_; }
    SoundChip* sound_chip() { return ssg_.get(); }  // null without the 86 board
    Pcm86* pcm86() { return pcm86_.get(); }          // null without the 86 board

private:
    friend class MachineSession;  // makes a machine current
    static inline Machine* current_ = nullptr;
    [[noreturn]] static void none_running();

    static std::unique_ptr<ScreenFile> open_screen(const Settings& settings, bool& temporary);
    void open_outputs();
    void wire_memory();
    void wire_ports();
    void wire_board86_ports();
    void wire_firmware();
    void wire_chips();
    void wire_sound();
    // The sink opens when a program first touches the sound hardware, so that programs that
    // never sound (the builder, the image loader) neither take the sound device nor note its
    // absence; the silence before that moment is rendered then.
    void sound_touched()
    {
        if (!sound_started_)
            start_sound();
    }
    void start_sound();
    void fill_bios_data();
    void board_accessed();  // re-times the board's request after an access
    void render_sound(Ticks time);
    void finish_sound();
    bool live() const { return !keys_.scripted(); }
    // Live: runs the machine to the time the host allows, at most to `limit`.
    void catch_up_with_host(Ticks limit);
    // Live: the host's key bytes within `timeout_ms`, typed at their arrival; Ctrl-C raises
    // INT 23h.
    void take_host_keys(int timeout_ms, Ticks limit = std::numeric_limits<Ticks>::max());

    Settings settings_;
    dos::KeyInput::Script key_script_;  // read first: a bad script stops the machine before it starts
    Notes notes_;
    bool temporary_screen_ = false;
    std::unique_ptr<ScreenFile> screen_;
    std::unique_ptr<host::RemovalOnSignal> screen_removal_;  // a temporary screen, also on a signal
    AddressSpace memory_;
    Scheduler scheduler_;
    PortBus ports_;
    InterruptControllers pics_;
    IntervalTimer pit_;
    SystemPort system_port_;
    VerticalRetrace retrace_;
    Keyboard keyboard_;
    std::unique_ptr<SoundChip> ssg_;
    std::unique_ptr<Pcm86> pcm86_;
    Speaker speaker_;
    std::unique_ptr<SoundOutput> sound_output_;  // null while silent
    // PC98_AUDIO=wav:FILE and PC98_TRACE, written beside their files until the run ends.
    std::unique_ptr<host::OutputFile> sound_file_, trace_file_;
    std::vector<std::string> files_read_;
    bool outputs_finished_ = false;
    bool sound_started_ = false;
    TimerId board_request_timer_ = 0;
    TimerId render_timer_ = 0;
    uint8_t port_fe8e_ = 0;
    LiveClock live_clock_;
    Pegc pegc_;
    CrtBios crt_bios_;
    std::unique_ptr<XmsDriver> xms_driver_;
    dos::MemoryArena memory_arena_;
    std::shared_ptr<dos::Drives> drives_ = std::make_shared<dos::Drives>();
    dos::FileTable files_;
    Console console_;
    Console error_console_;
    dos::KeyInput keys_;
    dos::ProgramSearch program_search_;

    std::array<Service, 256> services_;
    std::vector<std::pair<FarPtr, Service>> far_entries_;
    std::array<InterruptHandler, 256> vectors_;
    bool interrupt_flag_ = true;
    int nesting_ = 0;  // interrupts being served
    Ticks storm_instant_ = -1;
    int taken_at_instant_ = 0;

    uint16_t static_data_used_ = 0;  // paragraphs of the program image handed out
};

// Makes a machine current for its lifetime (one at a time in a process), and tears it down:
// open files closed, memory blocks returned, console flushed, a temporary screen removed.
class MachineSession {
public:
    explicit MachineSession(const Settings& settings);
    // A machine for a program the running one starts in this process (program.h): the running
    // machine waits, as it waits for a child process, and is current again at the end.
    struct Started {};
    MachineSession(const Settings& settings, Started);
    ~MachineSession();
    MachineSession(const MachineSession&) = delete;
    MachineSession& operator=(const MachineSession&) = delete;
    Machine& machine() { return *machine_; }

private:
    std::unique_ptr<Machine> machine_;
    Machine* starter_ = nullptr;
};

} // namespace pc98
