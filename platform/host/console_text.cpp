#include "platform/host/console_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "platform/host/cp932_iconv.h"
#include "platform/sjis.h"

namespace pc98::host {
namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool is_trail_byte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// U+0080..U+009F in UTF-8: C2 80 .. C2 9F.
bool is_c1_control(const std::string& utf8)
{
    return utf8.size() == 2 && uint8_t(utf8[0]) == 0xC2 && uint8_t(utf8[1]) <= 0x9F;
}

} // namespace

// Opened at the first byte that needs it: most runs write ASCII alone, and opening loads
// iconv's CP932 module.
iconv_t Cp932ToUtf8::converter()
{
    if (converter_ == iconv_t(-1)) {
        converter_ = open_cp932_converter("UTF-8", "CP932");
        if (converter_ == iconv_t(-1))
            throw std::runtime_error("the CP932 conversion of iconv is not available");
    }
    return converter_;
}

Cp932ToUtf8::~Cp932ToUtf8()
{
    if (converter_ != iconv_t(-1))
        iconv_close(converter_);
}

void Cp932ToUtf8::append_unit(std::string_view unit, std::string& out)
{
    char result[8];
    char* in = const_cast<char*>(unit.data());
    size_t in_left = unit.size();
    char* out_pointer = result;
    size_t out_left = sizeof result;
    iconv_t converter = this->converter();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &in_left, &out_pointer, &out_left) == size_t(-1) || in_left != 0) {
        out += replacement;
        return;
    }
    std::string text(result, out_pointer);
    out += is_c1_control(text) ? replacement : text;
}

std::string Cp932ToUtf8::convert(std::string_view bytes)
{
    std::string input = pending_ + std::string(bytes);
    pending_.clear();
    std::string out;
    for (size_t i = 0; i < input.size(); ++i) {
        uint8_t b = uint8_t(input[i]);
        if (b < 0x20 || b == 0x7F) {
            if (b == '\r' || b == '\n' || b == '\t')
                out += char(b);
            else
                out += {'^', char(b ^ 0x40)};
        } else if (b < 0x80) {
            out += char(b);
        } else if (is_sjis_lead_byte(b)) {
            if (i + 1 == input.size()) {
                pending_ = input.substr(i);
                break;
            }
            if (is_trail_byte(uint8_t(input[i + 1]))) {
                append_unit(std::string_view(input).substr(i, 2), out);
                ++i;
            } else {
                out += replacement;  // the next byte is looked at on its own
            }
        } else {
            append_unit(std::string_view(input).substr(i, 1), out);
        }
    }
    return out;
}

std::string Cp932ToUtf8::finish()
{
    std::string out = pending_.empty() ? "" : replacement;
    pending_.clear();
    return out;
}

bool locale_is_utf8()
{
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    if (!locale)
        return false;
    std::string folded;
    for (const char* c = locale; *c; ++c)
        if (*c != '-')
            folded += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    return folded.find("UTF8") != std::string::npos;
}

bool write_all(int fd, const void* bytes, size_t length)
{
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t written = ::write(fd, p, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += written;
        length -= size_t(written);
    }
    return true;
}

bool same_file(int fd, int other_fd)
{
    struct stat one, other;
    if (fstat(fd, &one) != 0 || fstat(other_fd, &other) != 0)
        return false;
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace pc98::host
