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

bool is_drive_colon(uint32_t name_start, uint32_t colon)
{
    auto byte = [](uint32_t at) { return at < context.script_length ? context.script_buffer[at] : uint8_t(0); };
    const uint8_t letter = byte(name_start), after = byte(colon + 1);
    return colon == name_start + 1 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
           (after == '\\' || after == '/');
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

bool at_keyword(std::string_view word) { return keyword_at(context.cursor, word); }

bool keyword_at(uint32_t position, std::string_view word)
{
    for (uint32_t i = 0; i < word.size(); ++i)
        if (position + i >= context.script_length || context.script_buffer[position + i] != uint8_t(word[i]))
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

constexpr const char* value_names[4] = {"x1", "y1", "x2", "y2"};

std::optional<ScriptFault> fault(uint32_t at, std::string text)
{
    return ScriptFault{at, std::move(text)};
}

std::optional<ScriptFault> range_fault(const codec::ScreenRect& rect, const uint32_t (&starts)[4])
{
    const int16_t values[4] = {rect.x1, rect.y1, rect.x2, rect.y2};
    const int limits[4] = {639, 479, 639, 479};
    for (int i = 0; i < 4; ++i) {
        if (values[i] < 0 || values[i] > limits[i])
            return fault(starts[i], std::string(value_names[i]) + " is " + std::to_string(values[i]) +
                                        "; it must be 0 to " + std::to_string(limits[i]));
    }
    if (rect.x1 > rect.x2)
        return fault(starts[0], "x1 (" + std::to_string(rect.x1) + ") is right of x2 (" +
                                    std::to_string(rect.x2) + "); a rectangle is x1,y1,x2,y2 with x1 <= x2");
    if (rect.y1 > rect.y2)
        return fault(starts[1], "y1 (" + std::to_string(rect.y1) + ") is below y2 (" +
                                    std::to_string(rect.y2) + "); a rectangle is x1,y1,x2,y2 with y1 <= y2");
    return std::nullopt;
}

} // namespace

std::optional<ScriptFault> parse_rectangle()
{
    codec::ScreenRect& rect = context.current_rect;
    int16_t* values[4] = {&rect.x1, &rect.y1, &rect.x2, &rect.y2};
    uint32_t starts[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (peek() != ',')
                return fault(context.cursor, std::string("expected \",\" and ") + value_names[i] +
                                                 " (a rectangle is x1,y1,x2,y2 followed by \":\")");
            ++context.cursor;
        }
        if (!at_digit())
            return fault(context.cursor, std::string("expected a number: ") + value_names[i] +
                                             " of the rectangle x1,y1,x2,y2");
        starts[i] = context.cursor;
        *values[i] = parse_number();
    }
    if (peek() != ':')
        return fault(context.cursor, "expected \":\" after the rectangle x1,y1,x2,y2");
    uint32_t colon = context.cursor;
    auto out_of_range = range_fault(rect, starts);
    context.cursor = colon;
    return out_of_range;
}

} // namespace builder
