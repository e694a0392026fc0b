// The files a run writes beside its program's own: the sound file of PC98_AUDIO=wav:FILE and
// the port trace of PC98_TRACE. Each is refused before the run starts when it is one of the
// run's inputs, is no file, holds something else (unless the setting's ! form says to replace
// it) or is being written by another run; it is written beside its place and put there when
// the run ends, unless the program read that very file.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/machine/machine.h"

namespace pc98 {
namespace {

std::unique_ptr<host::OutputFile> open_output(const char* setting, const std::string& path, host::OutputRules rules)
{
    try {
        return std::make_unique<host::OutputFile>(path, rules);
    } catch (const std::runtime_error& refused) {
        throw std::runtime_error(std::string(setting) + ": " + refused.what());
    }
}

} // namespace

void Machine::open_outputs()
{
    std::vector<std::string> inputs = settings_.inputs;
    for (const std::string* setting : {&settings_.key_script, &settings_.screen_path})
        if (!setting->empty())
            inputs.push_back(*setting);
    if (std::optional<WavSetting> wav = wav_setting(settings_.audio))
        sound_file_ = open_output("PC98_AUDIO", wav->path,
                                  {.kind = "a WAV file",
                                   .holds_own_kind = host::holds_wav,
                                   .replace_anything = wav->replace_anything,
                                   .replace_hint = "PC98_AUDIO=wav!:" + wav->path,
                                   .inputs = inputs});
    if (settings_.trace_path.empty())
        return;
    if (settings_.trace_append) {  // a child of a run: its trace goes on in the parent's file
        if (!ports_.trace_to(settings_.trace_path, true))
            throw std::runtime_error("PC98_TRACE: " + settings_.trace_path + " cannot be added to");
        return;
    }
    trace_file_ = open_output("PC98_TRACE", settings_.trace_path,
                              {.kind = "a port trace",
                               .holds_own_kind = host::holds_port_trace,
                               .replace_anything = settings_.trace_replace,
                               .replace_hint = "PC98_TRACE=!" + settings_.trace_path,
                               .inputs = inputs});
    if (!ports_.trace_to(trace_file_->temporary_path(), false))
        throw std::runtime_error("PC98_TRACE: no file can be made beside " + settings_.trace_path);
}

bool Machine::finish_outputs()
{
    if (outputs_finished_)
        return true;
    outputs_finished_ = true;
    finish_sound();
    ports_.close_trace();
    bool put = true;
    auto put_in_place = [&](std::unique_ptr<host::OutputFile>& file, const char* setting) {
        for (const std::string& read : files_read_) {
            if (host::same_file(file->path(), read)) {
                std::fprintf(stderr, "pc98: %s: %s is a file the run read; it is left as it was\n", setting,
                             file->name().c_str());
                put = false;
                return;
            }
        }
        if (!file->commit()) {
            std::fprintf(stderr, "pc98: %s: %s cannot be written (%s)\n", setting, file->name().c_str(),
                         std::strerror(errno));
            put = false;
        }
    };
    if (sound_file_ && sound_output_)  // a run that never sounded writes no sound file
        put_in_place(sound_file_, "PC98_AUDIO");
    if (trace_file_)
        put_in_place(trace_file_, "PC98_TRACE");
    sound_file_.reset();
    trace_file_.reset();
    return put;
}

} // namespace pc98
