#include "platform/host/host_names.h"

#include <vector>

#include "platform/host/cp932_iconv.h"

namespace pc98::host {
namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view text,
                                   size_t* failed_at = nullptr)
{
    iconv_t converter = open_cp932_converter(to, from);
    if (converter == iconv_t(-1))
        return std::nullopt;
    std::string in(text);
    std::vector<char> out(text.size() * 4 + 4);
    char* in_at = in.data();
    size_t in_left = in.size();
    char* out_at = out.data();
    size_t out_left = out.size();
    size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    iconv_close(converter);
    if (result == size_t(-1) || in_left != 0) {
        if (failed_at)
            *failed_at = size_t(in_at - in.data());
        return std::nullopt;
    }
    return std::string(out.data(), out.size() - out_left);
}

} // namespace

bool is_ascii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::optional<std::string> sjis_to_utf8(std::string_view sjis) { return convert("UTF-8", "CP932", sjis); }

std::optional<std::string> utf8_to_sjis(std::string_view utf8, size_t* failed_at)
{
    return convert("CP932", "UTF-8", utf8, failed_at);
}

std::string dos_name_of(std::string_view host)
{
    if (is_ascii(host))
        return std::string(host);
    return utf8_to_sjis(host).value_or(std::string(host));
}

std::string host_name_of(std::string_view dos)
{
    if (is_ascii(dos))
        return std::string(dos);
    return sjis_to_utf8(dos).value_or(std::string(dos));
}

} // namespace pc98::host
