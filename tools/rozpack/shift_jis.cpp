#include "tools/rozpack/shift_jis.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "platform/host/host_names.h"

namespace rozpack {
namespace {

struct IconvCloser {
    void operator()(iconv_t* descriptor) const
    {
        iconv_close(*descriptor);
        delete descriptor;
    }
};
using Converter = std::unique_ptr<iconv_t, IconvCloser>;

Converter open_converter(const char* to, const char* from)
{
    const iconv_t opened = iconv_open(to, from);
    return Converter(opened == iconv_t(-1) ? nullptr : new iconv_t(opened));
}

// A lead byte of a two-byte Shift-JIS character.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

} // namespace

Result<std::string> utf8_to_shift_jis(const std::string& utf8)
{
    const Converter descriptor = open_converter("CP932", "UTF-8");
    if (!descriptor)
        return Failure{"the system has no UTF-8 to CP932 converter"};

    std::string out(utf8.size() * 2 + 4, '\0');  // a Shift-JIS character is never longer than its UTF-8
    char* input = const_cast<char*>(utf8.data());
    size_t input_left = utf8.size();
    char* output = out.data();
    size_t output_left = out.size();
    if (iconv(*descriptor, &input, &input_left, &output, &output_left) == size_t(-1)) {
        const size_t at = utf8.size() - input_left;
        return Failure{errno == EILSEQ ? "byte " + std::to_string(at) +
                                             " starts a character with no Shift-JIS form"
                                       : "the text ends inside a UTF-8 character"};
    }
    out.resize(out.size() - output_left);
    return out;
}

std::vector<ShiftJisCharacter> split_shift_jis(std::string_view bytes)
{
    std::vector<ShiftJisCharacter> characters;
    for (size_t i = 0; i < bytes.size();) {
        const bool pair = is_lead_byte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size();
        const std::string_view unit = bytes.substr(i, pair ? 2 : 1);
        std::optional<std::string> utf8 = pc98::host::sjis_to_utf8(unit);
        if (!utf8 && pair) {  // a lead byte with no valid trail stands alone
            characters.push_back({std::string(1, bytes[i]), {}});
            ++i;
            continue;
        }
        // Only a character that is written back as the same bytes counts as decoded.
        if (utf8 && (utf8->empty() || pc98::host::utf8_to_sjis(*utf8) != unit))
            utf8.reset();
        characters.push_back({std::string(unit), utf8.value_or("")});
        i += unit.size();
    }
    return characters;
}

} // namespace rozpack
