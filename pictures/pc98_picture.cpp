#include "pictures/pc98_picture.h"

#include <algorithm>

namespace pictures {

Picture place_on_screen(const DecodedDots& dots, int x, int y, bool double_lines, std::vector<Rgb> palette,
                        std::string text)
{
    int repeat = double_lines ? 2 : 1;
    int top = y * repeat;
    Picture picture = make_picture(x + dots.width, top + dots.height * repeat, true);
    picture.left = x;
    picture.top = top;
    picture.palette = std::move(palette);
    picture.text = std::move(text);
    picture.opaque.assign(picture.pixels.size(), 0);
    const size_t count = x < picture.width ? size_t(picture.width - x) : 0;
    for (int row = top; row < picture.height && count > 0; ++row) {
        const uint8_t* line = &dots.numbers[size_t((row - top) / repeat) * dots.width];
        uint8_t* pixels = &picture.pixels[size_t(row) * picture.width + x];
        uint8_t* opaque = &picture.opaque[size_t(row) * picture.width + x];
        std::copy_n(line, count, pixels);
        for (size_t i = 0; i < count; ++i)
            opaque[i] = pixels[i] != 0;
    }
    return picture;
}

std::string labelled_texts(std::span<const std::pair<const char*, std::string>> texts)
{
    std::string out;
    for (const auto& [label, text] : texts)
        if (!text.empty())
            out += (out.empty() ? "" : ", ") + std::string(label) + " \"" + text + "\"";
    return out;
}

std::string trimmed(std::span<const uint8_t> text)
{
    std::string s(text.begin(), text.end());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

} // namespace pictures
