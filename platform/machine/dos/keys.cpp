#include "platform/machine/dos/keys.h"

#include <stdexcept>

#include "platform/host/input_file.h"
#include "platform/machine/keyboard/scan_codes.h"

namespace pc98::dos {
namespace {

// Far more than hours of key strokes take (a line is some ten bytes).
constexpr uint64_t max_key_script_bytes = 1u << 20;

std::string read_script(const std::string& path)
{
    host::InputFile file = host::read_input_file(path, max_key_script_bytes, "a key script");
    if (!file.error.empty())
        throw std::runtime_error("PC98_KEYS: " + path + ": " + file.error);
    return std::string(file.bytes.begin(), file.bytes.end());
}

} // namespace

KeyInput::Script KeyInput::load_script(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    KeyScript script = parse_key_script(read_script(path));
    if (!script.ok())
        throw std::runtime_error(path + ": " + script.error);
    return std::move(script.events);
}

KeyInput::KeyInput(Script script, Scheduler& scheduler, Keyboard& keyboard)
    : scheduler_(scheduler), keyboard_(keyboard)
{
    if (script)
        scripted_ = std::make_unique<ScriptedKeys>(scheduler_, keyboard_, std::move(*script));
}

host::TerminalInput& KeyInput::host()
{
    if (!host_)
        host_ = std::make_unique<host::TerminalInput>(0);
    return *host_;
}

bool KeyInput::exhausted() const
{
    if (scripted_)
        return scripted_->finished();
    return end_struck_;
}

std::optional<Ticks> KeyInput::next_scripted_stroke() const
{
    if (!scripted_ || scripted_->finished())
        return std::nullopt;
    return scripted_->next_strike_time();
}

void KeyInput::strike_esc() { keyboard_.stroke(KeyStroke{0x1B, scan::esc}); }

void KeyInput::type(const KeyStroke& stroke, int& breaks)
{
    if (stroke.character == ctrl_c && !stroke.key)
        ++breaks;
    else
        keyboard_.stroke(stroke);
}

int KeyInput::take_host_bytes(int timeout_ms, const std::function<void()>& catch_up)
{
    int breaks = 0;
    if (scripted_ || end_struck_)
        return breaks;
    host::TerminalInput& input = host();
    std::vector<TimedKeyStroke> strokes;
    int wait = timeout_ms;
    while (input.byte_waiting(wait)) {
        wait = 0;
        catch_up();
        uint8_t byte = *input.read_byte();
        if (input.is_terminal())
            decoder_.feed(byte, scheduler_.now(), strokes);
        else
            strokes.push_back({scheduler_.now(), KeyStroke{byte, scan::key_for_character(byte)}});
        for (const TimedKeyStroke& s : strokes)
            type(s.stroke, breaks);
        strokes.clear();
    }
    catch_up();
    strokes.clear();
    decoder_.idle(scheduler_.now(), strokes);  // a lone ESC whose wait is over is the ESC key
    for (const TimedKeyStroke& s : strokes)
        type(s.stroke, breaks);
    if (input.ended()) {
        strokes.clear();
        if (auto deadline = decoder_.deadline())
            decoder_.idle(*deadline, strokes);  // a last lone ESC needs no wait
        for (const TimedKeyStroke& s : strokes)
            type(s.stroke, breaks);
        strike_esc();
        end_struck_ = true;
    }
    return breaks;
}

void KeyInput::release_terminal()
{
    if (host_)
        host_->restore();
}

} // namespace pc98::dos
