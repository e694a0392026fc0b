// Whatever bytes a program prints (file contents included), the terminal gets valid UTF-8
// with no raw control characters other than CR, LF and TAB, however the bytes are split.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/console_text.h"

namespace {

void check_terminal_safe(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        if (b < 0x20 && b != '\r' && b != '\n' && b != '\t')
            std::abort();
        if (b == 0x7F)
            std::abort();
        size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            std::abort();
        for (size_t k = 1; k < length; ++k)
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80)
                std::abort();
        if (b == 0xC2 && uint8_t(text[i + 1]) < 0xA0)
            std::abort();  // a C1 control
        i += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t split = size ? data[0] % (size + 1) : 0;
    pc98::host::Cp932ToUtf8 converter;
    std::string text = converter.convert(bytes.substr(0, split));
    text += converter.convert(bytes.substr(split));
    text += converter.finish();
    check_terminal_safe(text);
    return 0;
}
