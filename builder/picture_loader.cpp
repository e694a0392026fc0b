#include "builder/picture_loader.h"

#include <array>
#include <cstring>
#include <string>

#include "builder/build_context.h"
#include "builder/script_cursor.h"
#include "builder/shut_down.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace builder {
namespace {

constexpr int max_name_bytes = picture_name_size - 1;

// The entry at the cursor, up to its ":" or ";", which the cursor is left on.
uint32_t entry_length()
{
    uint32_t begin = context.cursor;
    while (!at_script_end() && peek() != ':' && peek() != ';')
        ++context.cursor;
    if (at_script_end())
        stop_build(pc98::sjis("画像名の並びが;で終わっていません.\n"));
    return context.cursor - begin;
}

// Stores a non-empty entry and its terminator, and remembers its name at `position`.
uint16_t store_entry(uint16_t index, uint32_t begin, uint32_t length, int position)
{
    if (position >= picture_positions)
        stop_build(pc98::sjis("画像の指定が多すぎます.\n"));
    if (length > max_name_bytes)
        stop_build(pc98::sjis("画像名が長すぎます.\n"));
    const uint8_t* entry = &context.script_buffer[begin];
    std::memcpy(&context.name_buffer[index], entry, length + 1);  // the entry and its terminator
    index = uint16_t(index + length + 1);
    if (!(length == 1 && entry[0] == '*')) {
        auto& name = context.picture_names[position];
        name.fill(0);
        std::memcpy(name.data(), entry, length);
    }
    return index;
}

void start_loader(int position, bool first_run)
{
    std::string option = "-p" + std::to_string(position);
    std::string name(context.picture_names[position].data());
    if (first_run) {
        std::array<std::string, 2> arguments{option, name};
        pc98::dos::exec("picvu", arguments);
    } else {
        std::array<std::string, 3> arguments{"-t", option, name};
        pc98::dos::exec("picvu", arguments);
    }
}

} // namespace

uint16_t load_pictures(uint16_t index)
{
    std::array<bool, picture_positions> runs{};  // positions that start a loader run
    bool list_continues = true;
    for (int position = 0; list_continues; ++position) {
        skip_white_space();
        uint32_t begin = context.cursor;
        uint32_t length = entry_length();
        list_continues = peek() == ':';
        if (length > 0) {
            index = store_entry(index, begin, length, position);
            context.script_buffer[context.cursor] = 0;
            runs[position] = true;
        }
        ++context.cursor;
    }
    // All entries are read before the first run; the loader's results are not examined.
    bool first_run = true;
    for (int position = 0; position < picture_positions; ++position) {
        if (!runs[position])
            continue;
        start_loader(position, first_run);
        first_run = false;
    }
    context.name_buffer[index] = 0;
    return uint16_t(index + 1);
}

} // namespace builder
