// An exclusive lock on a file a run writes, so that two runs never write one file at once.
// The lock is flock(2)'s: it belongs to the open file (every descriptor of it, across fork), it
// goes when the last of them is closed or the process ends however it ends, and it never
// stands in the way of a reader that takes no lock.
#pragma once
#include <optional>
#include <string>

namespace pc98::host {

// Takes the lock on the open file `fd` without waiting. nullopt when the lock is `fd`'s now;
// otherwise the run that holds it, as lock_holder() tells it.
std::optional<std::string> lock_file(int fd);

// The run that holds a lock on the file of `fd`, for a message: "process 4242 (tov a.mak)",
// "process 4242" when its command line cannot be read, "another process" when the holder
// cannot be told.
std::string lock_holder(int fd);

} // namespace pc98::host
