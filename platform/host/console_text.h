// Shift-JIS console text shown on a UTF-8 terminal, through the CP932 mapping of glibc iconv.
// Bytes that do not decode become U+FFFD; control characters other than CR, LF and TAB never
// reach the terminal raw: C0 controls and DEL are shown in caret notation ("^[" for ESC,
// "^?" for DEL), C1 controls as U+FFFD.
#pragma once
#include <iconv.h>

#include <string>
#include <string_view>

namespace pc98::host {

class Cp932ToUtf8 {
public:
    Cp932ToUtf8() = default;
    ~Cp932ToUtf8();
    Cp932ToUtf8(const Cp932ToUtf8&) = delete;
    Cp932ToUtf8& operator=(const Cp932ToUtf8&) = delete;

    // Converts `bytes`; a lead byte at the very end waits for the next call.
    std::string convert(std::string_view bytes);
    // The text of a lead byte still waiting (U+FFFD), at the end of the output.
    std::string finish();

private:
    void append_unit(std::string_view unit, std::string& out);
    iconv_t converter();
    iconv_t converter_ = iconv_t(-1);
    std::string pending_;
};

// The terminal's locale (LC_ALL, else LC_CTYPE, else LANG) names UTF-8.
bool locale_is_utf8();

// Writes all bytes to `fd`, retrying short writes; false on a host error.
bool write_all(int fd, const void* bytes, size_t length);

// Both descriptors reach one file, pipe or terminal (as `2>&1` makes them).
bool same_file(int fd, int other_fd);

} // namespace pc98::host
