#include "platform/machine/notes.h"

#include <cstdio>

namespace pc98 {

void Notes::once(const std::string& message)
{
    if (seen_.insert(message).second)
        std::fprintf(stderr, "pc98: %s\n", message.c_str());
}

} // namespace pc98
