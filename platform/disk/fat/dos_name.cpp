#include "platform/disk/fat/dos_name.h"

#include <cstring>

#include "platform/sjis.h"

namespace pc98::disk {
namespace {

bool refused_by_dos(uint8_t byte)
{
    return byte < 0x20 || std::strchr("\"*+,./:;<=>?[\\]| ", byte) != nullptr || byte == 0x7F;
}

// Copies one part of the name (before or after the dot) into `out`, upper case; false when
// it does not fit or holds a character DOS refuses.
bool copy_part(std::string_view part, uint8_t* out, size_t room)
{
    if (part.size() > room)
        return false;
    for (size_t i = 0; i < part.size(); ++i) {
        const uint8_t byte = uint8_t(part[i]);
        if (is_sjis_lead_byte(byte)) {
            if (i + 1 >= part.size())
                return false;
            out[i] = byte;
            out[i + 1] = uint8_t(part[i + 1]);
            ++i;
            continue;
        }
        if (refused_by_dos(byte))
            return false;
        out[i] = byte >= 'a' && byte <= 'z' ? uint8_t(byte - 'a' + 'A') : byte;
    }
    return true;
}

// The place of the last dot that is not the second byte of a two-byte character.
size_t last_dot(std::string_view name)
{
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (is_sjis_lead_byte(uint8_t(name[i]))) {
            ++i;
            continue;
        }
        if (name[i] == '.')
            dot = i;
    }
    return dot;
}

} // namespace

std::optional<EntryName> entry_name_of(std::string_view name)
{
    EntryName stored;
    stored.fill(' ');
    const size_t dot = last_dot(name);
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || !copy_part(base, stored.data(), 8) || !copy_part(extension, stored.data() + 8, 3))
        return std::nullopt;
    if (stored[0] == 0xE5)
        stored[0] = 0x05;
    return stored;
}

std::string name_of_entry(const EntryName& stored)
{
    std::string base(reinterpret_cast<const char*>(stored.data()), 8);
    std::string extension(reinterpret_cast<const char*>(stored.data() + 8), 3);
    if (!base.empty() && uint8_t(base[0]) == 0x05)
        base[0] = char(0xE5);
    base.erase(base.find_last_not_of(' ') + 1);
    extension.erase(extension.find_last_not_of(' ') + 1);
    return extension.empty() ? base : base + "." + extension;
}

std::vector<std::string> split_dos_path(std::string_view path)
{
    std::vector<std::string> parts;
    std::string part;
    auto finish = [&] {
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    };
    for (size_t i = 0; i < path.size(); ++i) {
        const uint8_t byte = uint8_t(path[i]);
        if (is_sjis_lead_byte(byte) && i + 1 < path.size()) {
            part += path.substr(i, 2);
            ++i;
        } else if (byte == '\\' || byte == '/') {
            finish();
        } else {
            part += char(byte);
        }
    }
    finish();
    return parts;
}

} // namespace pc98::disk
