#include "tools/tovdump/shift_jis_text.h"

#include <cstdint>

#include "platform/host/cp932_iconv.h"
#include "platform/sjis.h"

namespace tovdump {
namespace {

constexpr char32_t replacement = 0xFFFD;

// One character of one or two bytes, or U+FFFD.
char32_t convert_one(iconv_t converter, std::string_view bytes)
{
    unsigned char out[4] = {};
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size(), out_left = sizeof out;
    char* out_at = reinterpret_cast<char*>(out);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &in_left, &out_at, &out_left) == size_t(-1) || in_left != 0 || out_left != 0)
        return replacement;
    return char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
}

} // namespace

std::u32string shift_jis_characters(std::string_view shift_jis)
{
    std::u32string text;
    iconv_t converter = pc98::host::open_cp932_converter("UTF-32LE", "CP932");
    for (size_t at = 0; at < shift_jis.size();) {
        const auto byte = uint8_t(shift_jis[at]);
        size_t length = pc98::is_sjis_lead_byte(byte) && at + 1 < shift_jis.size() ? 2 : 1;
        if (byte < 0x80)
            text += char32_t(byte);
        else if (converter == iconv_t(-1))
            text += replacement;
        else
            text += convert_one(converter, shift_jis.substr(at, length));
        at += length;
    }
    if (converter != iconv_t(-1))
        iconv_close(converter);
    return text;
}

} // namespace tovdump
