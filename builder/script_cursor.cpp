#include "builder/script_cursor.h"

#include "builder/build_context.h"

namespace builder {

uint8_t peek(uint32_t ahead)
{
    uint32_t position = context.cursor + ahead;
    return position < context.script_length ? context.script_buffer[position] : 0;
}

bool at_script_end() { return context.cursor >= context.script_length; }

bool at_digit() { return !at_script_end() && peek() >= '0' && peek() <= '9'; }

bool is_white_space(uint8_t byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

void skip_white_space()
{
    while (!at_script_end() && is_white_space(peek()))
        ++context.cursor;
}

bool scan_to(uint8_t byte)
{
    while (!at_script_end() && peek() != byte)
        ++context.cursor;
    return !at_script_end();
}

void step_over_byte()
{
    if (!at_script_end())
        ++context.cursor;
}

void step_over_line_end()
{
    step_over_byte();
    step_over_byte();
}

bool at_keyword(std::string_view word)
{
    for (uint32_t i = 0; i < word.size(); ++i)
        if (peek(i) != uint8_t(word[i]))
            return false;
    return true;
}

int16_t parse_number()
{
    uint16_t value = 0;
    while (at_digit()) {
        value = uint16_t(value * 10 + (peek() - '0'));
        ++context.cursor;
    }
    return int16_t(value);
}

namespace {

// The "," and digit that lead into the next value of a rectangle.
bool next_value_follows()
{
    if (peek() != ',' || !(peek(1) >= '0' && peek(1) <= '9'))
        return false;
    ++context.cursor;
    return true;
}

} // namespace

bool parse_rectangle()
{
    codec::ScreenRect& rect = context.current_rect;
    if (!at_digit())
        return false;
    rect.x1 = parse_number();
    for (int16_t* value : {&rect.y1, &rect.x2, &rect.y2}) {
        if (!next_value_follows())
            return false;
        *value = parse_number();
    }
    if (peek() != ':')
        return false;
    return rect.x1 <= rect.x2 && rect.y1 <= rect.y2 && rect.x1 >= 0 && rect.x2 <= 639 &&
           rect.y1 >= 0 && rect.y2 <= 479;
}

} // namespace builder
