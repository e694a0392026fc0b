// pc98disk: looks inside PC-98 disk images and moves files in and out of their FAT volumes.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace pc98disk {

// The exit code: 0 done, 1 refused (the message on `err`).
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace pc98disk
