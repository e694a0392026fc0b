#include "platform/machine/settings.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace pc98 {
namespace {

// A decimal number in [0, maximum], nothing else.
std::optional<uint32_t> parse_decimal(std::string_view text, uint32_t maximum)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint32_t(c - '0');
    }
    if (value > maximum)
        return std::nullopt;
    return value;
}

std::optional<Board86Setting> parse_board86(std::string_view text, bool& valid)
{
    valid = true;
    if (text == "none")
        return std::nullopt;
    if (text.size() == 5 && text[3] == ':' && (text.substr(0, 3) == "188" || text.substr(0, 3) == "288")
        && text[4] >= '0' && text[4] <= '3')
        return Board86Setting{uint16_t(text[0] == '1' ? 0x188 : 0x288), uint8_t(text[4] - '0')};
    valid = false;
    return Board86Setting{};
}

// A setting the user gave and the machine cannot honour: running on the default instead would
// be a run other than the one asked for, so it ends the run before it starts.
void complain(Settings& settings, const char* name, std::string_view value, const char* expected)
{
    settings.unusable.push_back(std::string(name) + "=" + std::string(value) + " cannot be honoured: it takes " +
                                expected);
}

// auto, none or wav:FILE, the kind in any case (WAV:FILE is wav:FILE); wav!:FILE is wav:FILE
// that may replace an existing file that is not a WAV.
std::optional<std::string> audio_setting(std::string_view text)
{
    auto lower = [](std::string_view word) {
        std::string lowered(word);
        for (char& c : lowered)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return lowered;
    };
    if (const std::string word = lower(text); word == "auto" || word == "none")
        return word;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size())
        return std::nullopt;
    const std::string kind = lower(text.substr(0, colon));
    if (kind != "wav" && kind != "wav!")
        return std::nullopt;
    return kind + std::string(text.substr(colon));
}

} // namespace

std::optional<WavSetting> wav_setting(const std::string& audio)
{
    for (const char* kind : {"wav:", "wav!:"})
        if (audio.starts_with(kind))
            return WavSetting{audio.substr(std::string_view(kind).size()), kind[3] == '!'};
    return std::nullopt;
}

// Largest PC98_CONV_KB: the blocks must fit between the BIOS data area and A000:0000.
constexpr uint32_t max_conventional_kb = 638;

Settings Settings::from_environment()
{
    Settings settings;
    // Unset and empty alike leave the default.
    auto variable = [](const char* name) -> std::optional<std::string_view> {
        const char* value = std::getenv(name);
        if (!value || !*value)
            return std::nullopt;
        return std::string_view(value);
    };

    if (auto text = variable("PC98_XMS_KB")) {
        if (auto kb = parse_decimal(*text, 65535))
            settings.xms_kb = *kb;
        else
            complain(settings, "PC98_XMS_KB", *text, "KB from 0 to 65535");
    }
    if (auto text = variable("PC98_CONV_KB")) {
        if (auto kb = parse_decimal(*text, max_conventional_kb))
            settings.conventional_kb = *kb;
        else
            complain(settings, "PC98_CONV_KB", *text, "KB from 0 to 638");
    }
    if (auto text = variable("PC98_SCREEN"))
        settings.screen_path = std::string(*text);
    if (auto text = variable("PC98_SCREEN_HELD"))
        settings.screen_held = *text == "1";
    if (auto text = variable("PC98_BOARD86")) {
        bool valid;
        auto board = parse_board86(*text, valid);
        if (valid)
            settings.board86 = board;
        else
            complain(settings, "PC98_BOARD86", *text, "none, or 188:N or 288:N with N from 0 to 3");
    }
    if (auto text = variable("PC98_TIMER_MHZ")) {
        if (*text == "2.5")
            settings.timer_2mhz = false;
        else if (*text == "2.0")
            settings.timer_2mhz = true;
        else
            complain(settings, "PC98_TIMER_MHZ", *text, "2.5 or 2.0");
    }
    if (auto text = variable("PC98_AUDIO")) {
        if (auto audio = audio_setting(*text))
            settings.audio = *audio;
        else
            complain(settings, "PC98_AUDIO", *text, "auto, none, wav:FILE or wav!:FILE");
    }
    if (auto text = variable("PC98_KEYS"))
        settings.key_script = std::string(*text);
    if (auto text = variable("PC98_TRACE")) {
        settings.trace_replace = text->starts_with("!");
        settings.trace_path = std::string(text->substr(settings.trace_replace ? 1 : 0));
        if (settings.trace_path.empty())
            complain(settings, "PC98_TRACE", *text, "FILE or !FILE");
    }
    if (auto text = variable("PC98_TRACE_APPEND"))
        settings.trace_append = *text == "1";
    auto encoding = [&](const char* name) -> std::optional<ConsoleEncoding> {
        auto text = variable(name);
        if (!text)
            return std::nullopt;
        if (*text == "sjis")
            return ConsoleEncoding::sjis;
        if (*text == "utf8")
            return ConsoleEncoding::utf8;
        if (*text == "auto")
            return ConsoleEncoding::automatic;
        complain(settings, name, *text, "sjis, utf8 or auto");
        return std::nullopt;
    };
    if (auto console = encoding("PC98_CONSOLE"))
        settings.console = *console;
    settings.error_console = encoding("PC98_ERROR_CONSOLE");
    return settings;
}

} // namespace pc98
