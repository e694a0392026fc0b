#include "builder/capture_checks.h"

#include <vector>

#include "builder/build_context.h"
#include "builder/palette_checks.h"
#include "builder/palette_reader.h"
#include "codec/geometry.h"

namespace builder {
namespace {

constexpr uint32_t screen_copy_bytes = 5 * 0x10000;

// Held only once a record is captured: a run that captures nothing, or only shows its
// version, does not clear two screens' worth at its start.
struct Picture {
    std::vector<uint8_t> numbers;
    Palette palette{};
};

Picture first_picture, current_picture;

void take_picture(Picture& picture)
{
    picture.numbers.resize(screen_copy_bytes);
    codec::copy_screen(picture.numbers.data());
    picture.palette = read_palette_registers();
}

// The colour numbers inside current_rect, line after line.
std::vector<uint8_t> in_rectangle(const std::vector<uint8_t>& numbers)
{
    const codec::ScreenRect& r = context.current_rect;
    std::vector<uint8_t> inside;
    inside.reserve(size_t(r.x2 - r.x1 + 1) * size_t(r.y2 - r.y1 + 1));
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint8_t* line = &numbers[size_t(y) * codec::screen_width];
        inside.insert(inside.end(), line + r.x1, line + r.x2 + 1);
    }
    return inside;
}

} // namespace

void keep_first_picture() { take_picture(first_picture); }

void check_captured_record(const codec::CaptureArea& area, bool difference)
{
    take_picture(current_picture);
    const uint8_t* masks = codec::pair_masks(area);
    const uint8_t* numbers = current_picture.numbers.data();
    EntrySet used{};
    uint32_t drawn = 0;
    for (uint32_t pair = 0; pair < codec::mask_bytes; ++pair) {
        if (!(masks[pair] & codec::left_hidden)) {
            used[numbers[2 * pair]] = true;
            ++drawn;
        }
        if (!(masks[pair] & codec::right_hidden)) {
            used[numbers[2 * pair + 1]] = true;
            ++drawn;
        }
    }
    if (difference)
        check_difference({in_rectangle(first_picture.numbers), in_rectangle(current_picture.numbers),
                          first_picture.palette, current_picture.palette, drawn});
    check_image_record(used, current_picture.palette);
}

} // namespace builder
