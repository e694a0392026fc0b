#include "tools/tovdump/contact_sheet.h"

#include <algorithm>
#include <array>
#include <string>

#include "codec/geometry.h"
#include "tools/tovdump/sheet_font.h"
#include "tools/tovdump/pack_pictures.h"
#include "tools/tovdump/record_views.h"

namespace tovdump {
namespace {

using Colour = std::array<uint8_t, 3>;

constexpr int columns = 4;
constexpr int thumb_width = codec::screen_width / 4, thumb_height = codec::screen_height / 4;
constexpr int margin = 8;
constexpr int label_lines = 4;
constexpr int cell_width = thumb_width + margin;
constexpr Colour background{40, 40, 48}, text_colour{230, 230, 230}, dim_text{160, 160, 170};
constexpr Colour check_light{120, 120, 120}, check_dark{88, 88, 88};

class Canvas {
public:
    Canvas(int width, int height, const SheetFont& font)
        : width_(width), height_(height), rgba_(size_t(width) * height * 4, 255), font_(font)
    {
        fill(0, 0, width, height, background);
    }
    void put(int x, int y, Colour c)
    {
        uint8_t* p = &rgba_[(size_t(y) * width_ + x) * 4];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
    void fill(int x, int y, int w, int h, Colour c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                put(i, j, c);
    }
    // Shift-JIS text, cut to `max_width` pixels.
    void text(int x, int y, const std::string& s, Colour c, int max_width)
    {
        all_shown_ = font_.draw(rgba_, width_, height_, x, y, s, c, max_width) && all_shown_;
    }
    ContactSheet take() { return {width_, height_, std::move(rgba_), all_shown_}; }

private:
    int width_, height_;
    std::vector<uint8_t> rgba_;
    const SheetFont& font_;
    bool all_shown_ = true;
};

Colour checker(int x, int y) { return (x / 4 + y / 4) % 2 ? check_light : check_dark; }

Colour mix(Colour over, Colour under, double alpha)
{
    Colour c;
    for (int k = 0; k < 3; ++k)
        c[k] = uint8_t(over[k] * alpha + under[k] * (1 - alpha) + 0.5);
    return c;
}

// The drawn box scaled to fit the thumbnail (at most 4 times up), each thumbnail pixel the
// average of the screen pixels it covers, as opaque as the share of them drawn.
void draw_image_thumbnail(Canvas& canvas, int x0, int y0, const ScreenLayer& layer, const PackPalette& palette)
{
    const std::optional<Box> box = drawn_box(layer);
    if (!box) {
        canvas.fill(x0, y0, thumb_width, thumb_height, check_dark);
        canvas.text(x0 + 4, y0 + thumb_height / 2 - 3, "nothing drawn", text_colour, thumb_width - 4);
        return;
    }
    const double scale = std::min({double(thumb_width) / box->width, double(thumb_height) / box->height, 4.0});
    const int w = std::max(1, int(box->width * scale)), h = std::max(1, int(box->height * scale));
    const int left = x0 + (thumb_width - w) / 2, top = y0 + (thumb_height - h) / 2;
    for (int ty = 0; ty < h; ++ty)
        for (int tx = 0; tx < w; ++tx) {
            const int sx1 = box->x + int(tx / scale), sy1 = box->y + int(ty / scale);
            const int sx2 = std::max(sx1 + 1, box->x + int((tx + 1) / scale));
            const int sy2 = std::max(sy1 + 1, box->y + int((ty + 1) / scale));
            double sum[3] = {}, drawn = 0, all = 0;
            for (int sy = sy1; sy < sy2 && sy < codec::screen_height; ++sy)
                for (int sx = sx1; sx < sx2 && sx < codec::screen_width; ++sx) {
                    ++all;
                    const size_t at = size_t(sy) * codec::screen_width + sx;
                    if (!layer.drawn[at])
                        continue;
                    ++drawn;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += palette[layer.colours[at]][k];
                }
            const int px = left + tx - x0, py = top + ty - y0;
            if (drawn == 0) {
                canvas.put(left + tx, top + ty, checker(px, py));
                continue;
            }
            const Colour average{uint8_t(sum[0] / drawn + 0.5), uint8_t(sum[1] / drawn + 0.5),
                                 uint8_t(sum[2] / drawn + 0.5)};
            canvas.put(left + tx, top + ty, mix(average, checker(px, py), drawn / all));
        }
}

// The entries the record sets, 16 to a row, the others left as the checkerboard.
void draw_palette_thumbnail(Canvas& canvas, int x0, int y0, const PackRecord& record)
{
    constexpr int cell = 7, side = 16 * cell;
    const int left = x0 + (thumb_width - side) / 2, top = y0 + (thumb_height - side) / 2;
    canvas.fill(x0, y0, thumb_width, thumb_height, background);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            canvas.put(left + x, top + y, checker(x, y));
    for_each_palette_entry(record, [&](int entry, const Colour& colour) {
        canvas.fill(left + entry % 16 * cell, top + entry / 16 * cell, cell - 1, cell - 1, colour);
    });
}

// The record's names as the script lists them, a difference record's two lists joined by "/".
std::string names_text(const PackRecord& record)
{
    std::string text;
    for (const std::string& list : record.name_lists)
        text += (text.empty() ? "" : " / ") + list;
    return text;
}

std::vector<std::string> labels(size_t number, const PackRecord& record)
{
    char head[32];
    std::snprintf(head, sizeof head, "%03zu %s", number, kind_name(record.kind));
    if (record.kind == RecordKind::palette) {
        return {head, names_text(record), palette_entries_text(record),
                std::to_string(record.palette_length) + " bytes"};
    }
    const codec::ScreenRect& r = record.rect;
    return {head, names_text(record),
            std::to_string(r.x2 - r.x1 + 1) + "x" + std::to_string(r.y2 - r.y1 + 1) + " at " + std::to_string(r.x1) +
                "," + std::to_string(r.y1),
            std::to_string(record.data_length) + " bytes"};
}

} // namespace

ContactSheet contact_sheet(const GraphicsPack& pack, const std::vector<ShownPalette>& palettes, const SheetFont& font)
{
    const int line_height = font.line_height();
    const int cell_height = thumb_height + 4 + label_lines * line_height + margin;
    const int header_height = margin + line_height + margin;
    const int count = int(pack.records.size());
    const int used_columns = std::clamp(count, 1, columns);
    const int rows = (count + columns - 1) / columns;
    const int width = margin + used_columns * cell_width;
    Canvas canvas(width, header_height + rows * cell_height, font);
    std::string title = pack.title + "  (" + std::to_string(count) + " record" + (count == 1 ? ")" : "s)");
    canvas.text(margin, margin, title, text_colour, width - 2 * margin);
    for (int i = 0; i < count; ++i) {
        const PackRecord& record = pack.records[size_t(i)];
        const int x = margin + i % columns * cell_width, y = header_height + i / columns * cell_height;
        if (record.kind == RecordKind::palette)
            draw_palette_thumbnail(canvas, x, y, record);
        else
            draw_image_thumbnail(canvas, x, y, decode_record(record), palettes[size_t(i)].colours);
        const std::vector<std::string> lines = labels(size_t(i), record);
        for (size_t l = 0; l < lines.size(); ++l)
            canvas.text(x, y + thumb_height + 4 + int(l) * line_height, lines[l], l == 0 ? text_colour : dim_text,
                        thumb_width);
    }
    return canvas.take();
}

} // namespace tovdump
