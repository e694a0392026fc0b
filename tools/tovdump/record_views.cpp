#include "tools/tovdump/record_views.h"

#include <algorithm>

#include "codec/stream_reader.h"

namespace tovdump {
namespace {

constexpr int width = codec::screen_width, height = codec::screen_height;

size_t at(int x, int y) { return size_t(y) * width + x; }

} // namespace

ScreenLayer decode_record(const PackRecord& record)
{
    ScreenLayer layer;
    codec::read_stream(record.stream, layer.colours.data(), layer.drawn.data());
    return layer;
}

void draw_over(ScreenLayer& screen, const ScreenLayer& top)
{
    for (size_t i = 0; i < screen.colours.size(); ++i)
        if (top.drawn[i]) {
            screen.colours[i] = top.colours[i];
            screen.drawn[i] = 1;
        }
}

std::optional<Box> drawn_box(const ScreenLayer& layer)
{
    int x1 = width, y1 = height, x2 = -1, y2 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (layer.drawn[at(x, y)]) {
                x1 = std::min(x1, x), x2 = std::max(x2, x);
                y1 = std::min(y1, y), y2 = std::max(y2, y);
            }
    if (x2 < 0)
        return std::nullopt;
    return Box{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

std::vector<uint8_t> rgba_picture(const ScreenLayer& layer, const PackPalette& palette, Box box)
{
    std::vector<uint8_t> rgba(size_t(box.width) * box.height * 4, 0);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const size_t from = at(box.x + x, box.y + y);
            if (!layer.drawn[from])
                continue;
            uint8_t* pixel = &rgba[(size_t(y) * box.width + x) * 4];
            const auto& colour = palette[layer.colours[from]];
            pixel[0] = colour[0], pixel[1] = colour[1], pixel[2] = colour[2], pixel[3] = 255;
        }
    return rgba;
}

IndexedPicture indexed_picture(const ScreenLayer& layer, const PackPalette& palette, Box box)
{
    std::array<bool, 256> used{};
    bool any_undrawn = false;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (layer.drawn[at(x, y)])
                used[layer.colours[at(x, y)]] = true;
            else
                any_undrawn = true;
        }
    const auto free_entry = std::find(used.begin(), used.end(), false);
    const int undrawn_number = free_entry == used.end() ? 0 : int(free_entry - used.begin());

    IndexedPicture picture;
    pictures::IndexedPng& png = picture.png;
    png.width = box.width, png.height = box.height;
    for (const auto& colour : palette)
        png.palette.push_back({colour[0], colour[1], colour[2]});
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            png.pixels.push_back(layer.drawn[at(x, y)] ? layer.colours[at(x, y)] : uint8_t(undrawn_number));
    if (!any_undrawn)
        return picture;
    if (free_entry != used.end()) {
        png.alphas.assign(size_t(undrawn_number) + 1, 255);
        png.alphas[undrawn_number] = 0;
        return picture;
    }
    pictures::IndexedPng mask;
    mask.width = box.width, mask.height = box.height, mask.bit_depth = 1;
    mask.palette = {{0, 0, 0}, {255, 255, 255}};
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            mask.pixels.push_back(layer.drawn[at(x, y)]);
    picture.mask = mask;
    return picture;
}

} // namespace tovdump
