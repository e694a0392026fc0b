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
    // At the end of the run: also shows a lead byte left without its second byte.
    void finish();

private:
    std::string* capture_;
    int fd_;
    std::unique_ptr<host::Cp932ToUtf8> converter_;  // null: bytes as written
    std::string buffer_;
};

} // namespace pc98
