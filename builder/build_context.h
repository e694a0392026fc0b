// The one state record of tov. It lives for the whole run and is reset at every start-up, so
// that several runs in one process behave like fresh processes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "codec/geometry.h"
#include "platform/dos.h"

namespace builder {

constexpr uint32_t script_capacity = 8192;
constexpr uint32_t name_buffer_size = 4096;
constexpr int picture_positions = 16;
constexpr int picture_name_size = 16;  // at most 15 name bytes and a zero

struct BuildContext {
    // The script as read, then one zero byte; the zero is the sentinel no scan passes.
    std::array<uint8_t, script_capacity + 1> script_buffer{};
    uint32_t script_length = 0;  // bytes read; script_buffer[script_length] is the sentinel
    uint32_t cursor = 0;         // the interpreter's read position in script_buffer
    uint32_t command_start = 0;  // where the keyword of the current command begins (messages)

    std::string pack_name;  // line 2, as the script writes it
    pc98::dos::FileHandle pack_file = 0;
    bool pack_file_open = false;  // tells the error path to close the pack before it ends

    uint16_t picture_store = 0;  // XMS handle of the 640 KB block (ten 64 KB slots)
    uint16_t picture_store_held = 0;
    uint8_t saved_crt_mode = 0;

    codec::ScreenRect current_rect{};  // 0, 0, 319, 199 at start
    uint16_t record_param = 0;
    int16_t transparent_colour = 0;
    int16_t palette_first = 0;
    int16_t palette_count = 0;

    std::array<uint8_t, name_buffer_size> name_buffer{};
    std::array<std::array<char, picture_name_size>, picture_positions> picture_names{};
    std::array<uint8_t, 1024> palette_bytes{};

    uint16_t output_block = 0;
    uint16_t pixel_block = 0;
    uint16_t mask_block = 0;
    uint16_t encoded_length = 0;

    std::string dependency_file;  // --depfile: written when the run reaches "end"
};

extern BuildContext context;

void reset_context();

} // namespace builder
