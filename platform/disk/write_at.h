// Writing bytes at a place of a file, whole: short writes and interrupted ones are taken up
// again.
#pragma once
#include <cstdint>
#include <span>

namespace pc98::disk {

// False, with errno set, when the file cannot take them.
bool write_at(int fd, std::span<const uint8_t> bytes, uint64_t at);

// As write_at, but the blocks of 4096 zeros (counted from `at`) are left unwritten: in a file
// whose unwritten parts read as zeros, a hole or past its end, they take no room.
bool write_leaving_holes(int fd, std::span<const uint8_t> bytes, uint64_t at);

} // namespace pc98::disk
