// The machine's switches. The programs read only their command lines; the emulated PC-9821
// reads these from the environment, as hardware reads its DIP switches.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/sound_output.h"

namespace pc98 {

struct Board86Setting {
    uint16_t base = 0x188;     // 0x188 or 0x288
    uint8_t interrupt = 3;     // the INT setting the board reports, 0..3 (3 = INT5, IRQ 12)
};

enum class ConsoleEncoding { sjis, utf8, automatic };

struct Settings {
    uint32_t xms_kb = 16384;                 // PC98_XMS_KB; 0 = no XMS driver
    uint32_t conventional_kb = 512;          // PC98_CONV_KB
    std::string screen_path;                 // PC98_SCREEN; empty = a fresh temporary screen
    bool screen_held = false;                // PC98_SCREEN_HELD=1: set for a run's child programs,
                                             // whose screen the run has locked for them
    std::optional<Board86Setting> board86 = Board86Setting{};  // PC98_BOARD86; nullopt = none
    bool timer_2mhz = false;                 // PC98_TIMER_MHZ=2.0 (1.9968 MHz clock)
    std::string audio = "auto";              // PC98_AUDIO: auto, none, wav:FILE, wav!:FILE
    std::string key_script;                  // PC98_KEYS: path of a key script (virtual time)
    std::string trace_path;                  // PC98_TRACE
    bool trace_replace = false;              // PC98_TRACE=!FILE: FILE may be replaced even when it is no trace
    bool trace_append = false;               // PC98_TRACE_APPEND=1: set for a run's child programs,
                                             // so that they add to the trace instead of replacing it
    ConsoleEncoding console = ConsoleEncoding::automatic;  // PC98_CONSOLE
    // PC98_ERROR_CONSOLE: the same for the standard error stream; unset, it follows PC98_CONSOLE.
    // A parent that keeps a child's error text sets it to sjis for the child.
    std::optional<ConsoleEncoding> error_console;
    // One line for each PC98_* variable whose value the machine cannot honour, naming it and
    // what it takes: run_program then starts nothing.
    std::vector<std::string> unusable;

    // What renders the sound, for a program that sounds; unset, the machine stays silent.
    SoundOutputOpener sound_output = nullptr;

    // Host paths of the files the run reads, as its command line names them (a file that is
    // one of them is never written over by the sound file or the trace).
    std::vector<std::string> inputs;

    // Tests: when set, standard output is appended here byte for byte instead of reaching
    // the terminal, whatever `console` says.
    std::string* console_capture = nullptr;
    std::string* error_capture = nullptr;  // the same for standard error

    // Reads the PC98_* variables; unset or empty, a variable leaves the default. A value that
    // cannot be honoured goes into `unusable`.
    static Settings from_environment();
};

// PC98_AUDIO=wav:FILE or wav!:FILE (the latter may replace a file that is not a WAV).
struct WavSetting {
    std::string path;
    bool replace_anything = false;
};
std::optional<WavSetting> wav_setting(const std::string& audio);

} // namespace pc98
