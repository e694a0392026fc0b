#include "platform/machine/dos/keys.h"

#include <fstream>
#include <sstream>

namespace pc98::dos {

KeyInput::KeyInput(const std::string& script_path, Notes& notes)
{
    if (script_path.empty())
        return;
    std::ifstream file(script_path, std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    else
        notes.once("key script " + script_path + " cannot be read; no keys will come");
    std::vector<std::string> errors;
    script_ = KeyScript::parse(text.str(), errors);
    for (const std::string& error : errors)
        notes.once("key script " + script_path + ", " + error);
}

host::TerminalInput& KeyInput::terminal()
{
    if (!terminal_)
        terminal_ = std::make_unique<host::TerminalInput>(0);
    return *terminal_;
}

bool KeyInput::waiting(uint64_t now_ns)
{
    if (script_)
        return !script_->exhausted() && script_->next().time_ns <= now_ns;
    return terminal().byte_waiting(0);
}

uint8_t KeyInput::read(const std::function<void(uint64_t)>& run_until, const std::function<void()>& idle)
{
    if (script_) {
        if (script_->exhausted())
            return esc;
        run_until(script_->next().time_ns);
        return script_->take().key;
    }
    host::TerminalInput& input = terminal();
    while (!input.byte_waiting(10)) {
        if (input.ended())
            return esc;
        idle();
    }
    return input.read_byte().value_or(esc);
}

void KeyInput::release_terminal()
{
    if (terminal_)
        terminal_->restore();
}

} // namespace pc98::dos
