// DOS file names: 8.3 names in Shift-JIS, as a directory entry stores them (11 bytes, padded
// with spaces, a first byte E5h stored as 05h) and as a path spells them. Letters are upper
// case; the second byte of a two-byte character is never changed or taken for a separator.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc98::disk {

using EntryName = std::array<uint8_t, 11>;

// Nothing when the name cannot be an 8.3 name (too long, a character DOS refuses, empty).
std::optional<EntryName> entry_name_of(std::string_view name);
// "README.TXT" from the stored bytes.
std::string name_of_entry(const EntryName& stored);
// A path's components, split at "\" and "/" outside two-byte characters; "." and empty
// components dropped, ".." kept.
std::vector<std::string> split_dos_path(std::string_view path);

} // namespace pc98::disk
