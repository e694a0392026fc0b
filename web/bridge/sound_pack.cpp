// The page's door to sound packs: melvar itself, on a fresh machine for each run, with the pack
// in the module's file system. A listing; an offline render of a key script, whose samples are
// what melvar would write into its WAV file; and live play, keys and sound from the page.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "inspector/melvar.h"
#include "inspector/sample_keys.h"
#include "platform/machine/keyboard/key_script.h"
#include "platform/host/audio/mixed_output.h"
#include "platform/host/host_names.h"
#include "platform/program.h"
#include "tools/rozpack/pack_format.h"
#include "web/host/render_capture.h"

namespace web {
namespace {

using emscripten::val;

constexpr char pack_folder[] = "/packs";
constexpr char key_script_path[] = "/packs.keys";

// melvar's device options by the page's names.
std::string device_option(const std::string& device)
{
    if (device == "beeper")
        return "-B";
    if (device == "ssg")
        return "-S";
    if (device == "board86")
        return "-H";
    return "";
}

bool write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}

// The pack lands in the working folder under `name`, which melvar then lists as given.
bool stage_pack(const std::string& file, const std::string& name)
{
    mkdir(pack_folder, 0777);
    return chdir(pack_folder) == 0 && write_file(name, file);
}

struct Run {
    int exit_code = 1;
    std::string output;  // standard output, Shift-JIS
    std::string errors;  // standard error, Shift-JIS
};

// The page's names are UTF-8: melvar reads each argument in Shift-JIS where it converts, as the
// tools do at a shell under a UTF-8 locale, and finds the file by it.
Run run_melvar(pc98::Settings settings, std::vector<std::string> arguments)
{
    for (std::string& argument : arguments)
        argument = pc98::host::dos_name_of(argument);
    Run run;
    settings.console_capture = &run.output;
    settings.sound_output = pc98::open_mixed_output;
    settings.error_capture = &run.errors;
    run.exit_code = pc98::run_program(settings, [&] { inspector::melvar(arguments); });
    return run;
}

val bytes_of(const std::string& text)
{
    return val(emscripten::typed_memory_view(text.size(), reinterpret_cast<const uint8_t*>(text.data())))
        .call<val>("slice");
}

val result(const Run& run)
{
    val out = val::object();
    out.set("exitCode", run.exit_code);
    out.set("output", bytes_of(run.output));
    out.set("errors", bytes_of(run.errors));
    return out;
}

// How many samples the pack holds, for the page's keys; 0 when it cannot be read whole.
size_t sample_count(const std::string& file)
{
    const auto pack = rozpack::parse_pack({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    return pack ? pack->records.size() : 0;
}

// A key script without keys: the machine's time is virtual, so nothing waits for the page (only
// live play may give the browser its turn; this call returns at once).
val list_sound_pack(const std::string& file, const std::string& name)
{
    if (!stage_pack(file, name) || !write_file(key_script_path, ""))
        return val::null();
    pc98::Settings settings;
    settings.audio = "none";
    settings.key_script = key_script_path;
    val out = result(run_melvar(settings, {name}));
    const size_t samples = sample_count(file);
    out.set("samples", samples);
    out.set("unkeyed", inspector::unkeyed_note(uint32_t(samples)));
    return out;
}

// The module's memory ends at 2 GB and a render's samples are held whole, so a key script that
// runs past an hour is refused before the render starts rather than run out of memory part way.
constexpr pc98::Ticks longest_render = 3600 * pc98::ticks_per_second;

bool runs_too_long(const std::string& key_script)
{
    const pc98::KeyScript script = pc98::parse_key_script(key_script);
    return script.ok() && !script.events.empty() && script.events.back().time > longest_render;
}

// `key_script` in PC98_KEYS's format; the samples are 44100 Hz stereo, interleaved.
val render_sound_pack(const std::string& file, const std::string& name, const std::string& device,
                      const std::string& key_script)
{
    const std::string option = device_option(device);
    if (option.empty() || !stage_pack(file, name) || !write_file(key_script_path, key_script))
        return val::null();
    if (runs_too_long(key_script))
        return result({.exit_code = 1, .errors = "the key script runs past an hour, longer than the page can render\n"});
    pc98::Settings settings;
    settings.audio = "capture";
    settings.key_script = key_script_path;
    captured_samples().clear();
    val out = result(run_melvar(settings, {option, name}));
    const std::vector<int16_t>& samples = captured_samples();
    out.set("samples", val(emscripten::typed_memory_view(samples.size(), samples.data())).call<val>("slice"));
    captured_samples() = {};
    return out;
}

} // namespace
} // namespace web

// Live play of a pack already listed (so staged) under `name`: runs until the page sends ESC.
// The page calls it asynchronously: it gives the browser its turn wherever melvar waits.
extern "C" EMSCRIPTEN_KEEPALIVE int web_play(const char* name, const char* device)
{
    const std::string option = web::device_option(device);
    if (option.empty() || chdir(web::pack_folder) != 0)
        return 1;
    pc98::Settings settings;
    settings.audio = "auto";
    return web::run_melvar(settings, {option, name}).exit_code;
}

EMSCRIPTEN_BINDINGS(sound_pack)
{
    emscripten::function("listSoundPack", &web::list_sound_pack);
    emscripten::function("renderSoundPack", &web::render_sound_pack);
}
