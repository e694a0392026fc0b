// An iconv converter to or from CP932. A C library without CP932 (the WebAssembly one) still has
// plain Shift-JIS, which differs in six characters ("～" among them); there those six do not
// convert.
#pragma once
#include <iconv.h>

#include <string_view>

namespace pc98::host {

inline iconv_t open_cp932_converter(const char* to, const char* from)
{
    iconv_t converter = iconv_open(to, from);
    if (converter != iconv_t(-1))
        return converter;
    auto plain = [](const char* code) { return std::string_view(code) == "CP932" ? "SHIFT_JIS" : code; };
    return iconv_open(plain(to), plain(from));
}

} // namespace pc98::host
