#include "pictures/bmp_rle.h"

namespace pictures {
namespace {

// Escapes: a count of 0, then one of these, or 3 to 255 pixels stored as they are.
constexpr uint8_t end_of_line = 0;
constexpr uint8_t end_of_bitmap = 1;
constexpr uint8_t delta = 2;

// Where the next pixel goes, in the file's terms: x from the left, row from the bottom.
class RleCanvas {
public:
    RleCanvas(int64_t file_width, int64_t file_rows, Picture& picture)
        : width_(file_width), rows_(file_rows), picture_(picture)
    {
    }

    // Sets the next pixel; false when it would lie outside the picture.
    bool put(uint8_t number)
    {
        if (x_ >= width_ || row_ >= rows_)
            return false;
        int64_t y = rows_ - 1 - row_;
        if (x_ < picture_.width && y < picture_.height)
            picture_.pixels[size_t(y) * picture_.width + size_t(x_)] = number;
        ++x_;
        return true;
    }
    void next_line() { x_ = 0, ++row_; }
    void move(int dx, int dy) { x_ += dx, row_ += dy; }
    std::string where() const
    {
        return "row " + std::to_string(row_) + " from the bottom, x " + std::to_string(x_) + " of a " +
               std::to_string(width_) + " x " + std::to_string(rows_) + " picture";
    }

private:
    int64_t width_, rows_;
    int64_t x_ = 0, row_ = 0;
    Picture& picture_;
};

// Pixel i of bytes stored as they are: one per byte (RLE8), or two, the high nibble first (RLE4).
uint8_t stored_pixel(std::span<const uint8_t> bytes, int i, int bits)
{
    return bits == 8 ? bytes[size_t(i)] : uint8_t(i % 2 ? bytes[size_t(i) / 2] & 15 : bytes[size_t(i) / 2] >> 4);
}

// Pixel i of a run of `colour`: the same number (RLE8), or its two nibbles in turn (RLE4).
uint8_t run_pixel(uint8_t colour, int i, int bits)
{
    return bits == 8 ? colour : uint8_t(i % 2 ? colour & 15 : colour >> 4);
}

std::string outside(const RleCanvas& canvas)
{
    return "BMP: the RLE data puts a pixel outside the picture (" + canvas.where() + ")";
}

} // namespace

std::string decode_bmp_rle(std::span<const uint8_t> data, int bits, int64_t file_rows, Picture& picture,
                           std::string& note)
{
    RleCanvas canvas(picture.file_width, file_rows, picture);
    size_t at = 0;
    while (at + 2 <= data.size()) {
        uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                if (!canvas.put(run_pixel(value, i, bits)))
                    return outside(canvas);
        } else if (value == end_of_line) {
            canvas.next_line();
        } else if (value == end_of_bitmap) {
            return {};
        } else if (value == delta) {
            if (at + 2 > data.size())
                break;
            canvas.move(data[at], data[at + 1]);
            at += 2;
        } else {
            size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
            if (at + bytes > data.size())
                break;
            for (int i = 0; i < value; ++i)
                if (!canvas.put(stored_pixel(data.subspan(at, bytes), i, bits)))
                    return outside(canvas);
            at += (bytes + 1) / 2 * 2;  // padded to a whole 16-bit word
        }
    }
    note = "BMP: the RLE data ends without its end-of-bitmap mark; the pixels after it are colour 0";
    return {};
}

} // namespace pictures
