// Standard output of the running program: buffered, and flushed when the program ends,
// before a child program runs and before key input waits. The bytes go to the capture string
// when one is set, else to the host's standard output, as written or converted to UTF-8.
#pragma once
#include <memory>
#include <string>

#include "platform/host/console_text.h"
#include "platform/machine/settings.h"

namespace pc98 {

class Console {
public:
    static constexpr size_t buffer_limit = 16384;

    Console(ConsoleEncoding encoding, std::string* capture, int fd = 1);

    void write(const void* bytes, size_t length);
    void flush();
    // The last byte written ended a line, or nothing was written yet.
    bool at_line_start() const { return at_line_start_; }
    // Another console that shares this one's place (same_place_as) wrote there: a line left
    // open now is that console's own, which this one's text does not continue.
    void written_over() { at_line_start_ = true; }
    // Both reach one place: the same capture, or one file, pipe or terminal.
    bool same_place_as(const Console& other) const;
    // At the end of the run: also shows a lead byte left without its second byte.
    void finish();

private:
    std::string* capture_;
    int fd_;
    std::unique_ptr<host::Cp932ToUtf8> converter_;  // null: bytes as written
    std::string buffer_;
    bool at_line_start_ = true;
};

} // namespace pc98
