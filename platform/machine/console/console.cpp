#include "platform/machine/console/console.h"

namespace pc98 {

Console::Console(ConsoleEncoding encoding, std::string* capture, int fd) : capture_(capture), fd_(fd)
{
    bool utf8 = encoding == ConsoleEncoding::utf8
                || (encoding == ConsoleEncoding::automatic && host::locale_is_utf8());
    if (utf8 && !capture_)
        converter_ = std::make_unique<host::Cp932ToUtf8>();
}

void Console::write(const void* bytes, size_t length)
{
    if (length > 0)
        at_line_start_ = static_cast<const char*>(bytes)[length - 1] == '\n';
    if (capture_) {
        capture_->append(static_cast<const char*>(bytes), length);
        return;
    }
    buffer_.append(static_cast<const char*>(bytes), length);
    if (buffer_.size() >= buffer_limit)
        flush();
}

void Console::flush()
{
    if (buffer_.empty())
        return;
    std::string text = converter_ ? converter_->convert(buffer_) : buffer_;
    buffer_.clear();
    host::write_all(fd_, text.data(), text.size());
}

bool Console::same_place_as(const Console& other) const
{
    if (capture_ || other.capture_)
        return capture_ == other.capture_;
    return host::same_file(fd_, other.fd_);
}

void Console::finish()
{
    flush();
    if (converter_) {
        std::string rest = converter_->finish();
        host::write_all(fd_, rest.data(), rest.size());
    }
}

} // namespace pc98
