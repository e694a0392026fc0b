#include "pictures/pi_writer.h"

#include <algorithm>
#include <cstring>

#include "pictures/bit_stream.h"
#include "pictures/byte_fields.h"

namespace pictures {
namespace {

constexpr int no_position = -1;

class PiEncoder {
public:
    PiEncoder(int width, const std::vector<uint8_t>& numbers, int colours)
        : colours_(colours), width_(size_t(width)), virtual_(std::max<size_t>(2 * width_, 4)),
          dots_(virtual_ + numbers.size()), lists_(size_t(colours) * colours)
    {
        for (int c = 0; c < colours; ++c)
            for (int k = 0; k < colours; ++k)
                lists_[size_t(c) * colours + k] = uint8_t((c - k + colours) % colours);
        std::copy(numbers.begin(), numbers.end(), dots_.begin() + virtual_);
    }

    std::vector<uint8_t> encode()
    {
        uint8_t first = dots_[virtual_], second = dots_.size() > virtual_ + 1 ? dots_[virtual_ + 1] : first;
        put_colour(0, first);
        put_colour(first, second);
        for (size_t i = 0; i < virtual_; ++i)
            dots_[i] = i % 2 ? second : first;
        size_t at = virtual_;
        int previous = no_position;
        while (at < dots_.size()) {
            auto [position, units] = best_copy(at, previous);
            if (units > 0) {
                put_position(position);
                put_length(units);
                at += std::min(units * 2, dots_.size() - at);
                previous = position;
                continue;
            }
            put_position(previous);  // the same position again: colours follow
            for (;;) {
                put_colour(dots_[at - 1], dots_[at]);
                if (++at < dots_.size()) {
                    put_colour(dots_[at - 1], dots_[at]);
                    ++at;
                }
                if (at >= dots_.size())
                    break;
                bool copy_fits = best_copy(at, no_position).second > 0;
                bits_.put(copy_fits ? 0 : 1, 1);
                if (copy_fits)
                    break;
            }
            previous = no_position;
        }
        return bits_.take();
    }

private:
    size_t back(int position, size_t at) const
    {
        switch (position) {
        case 0: return dots_[at - 1] == dots_[at - 2] ? 2 : 4;
        case 1: return width_;
        case 2: return 2 * width_;
        case 3: return width_ - 1;
        default: return width_ + 1;
        }
    }
    // The position (other than `excluded`) that copies the most whole 2-dot units at `at`.
    std::pair<int, size_t> best_copy(size_t at, int excluded) const
    {
        std::pair<int, size_t> best{no_position, 0};
        for (int position = 0; position < 5; ++position) {
            size_t from = back(position, at);
            if (position == excluded || from == 0 || from > at)
                continue;
            size_t i = at;
            while (i < dots_.size() && dots_[i] == dots_[i - from])
                ++i;
            size_t units = i == dots_.size() ? (i - at + 1) / 2 : (i - at) / 2;
            if (units > best.second)
                best = {position, units};
        }
        return best;
    }
    void put_position(int position)
    {
        static constexpr uint32_t code[] = {0b00, 0b01, 0b10, 0b110, 0b111};
        bits_.put(code[position], position < 3 ? 2 : 3);
    }
    void put_length(size_t units)
    {
        int ones = 0;
        while ((units >> (ones + 1)) != 0)
            ++ones;
        bits_.put((1u << ones) - 1, ones);
        bits_.put(0, 1);
        bits_.put(uint32_t(units - (size_t(1) << ones)), ones);
    }
    void put_colour(uint8_t left, uint8_t colour)
    {
        uint8_t* list = &lists_[size_t(left) * colours_];
        int place = int(std::find(list, list + colours_, colour) - list);
        std::memmove(list + 1, list, size_t(place));
        list[0] = colour;
        if (place < 2)
            bits_.put(0b10 | uint32_t(place), 2);
        else if (place < 4)
            bits_.put(uint32_t(place - 2), 3);
        else {
            int extra = 2;
            while (place >= (2 << extra))
                ++extra;
            // 0, then extra - 1 ones, then a 0 unless the longest code, then extra bits.
            bool longest = extra == (colours_ == 256 ? 7 : 3);
            bits_.put(0, 1);
            bits_.put((1u << (extra - 1)) - 1, extra - 1);
            if (!longest)
                bits_.put(0, 1);
            bits_.put(uint32_t(place - (1 << extra)), extra);
        }
    }

    int colours_;
    size_t width_, virtual_;
    std::vector<uint8_t> dots_;
    std::vector<uint8_t> lists_;
    BitWriter bits_;
};

} // namespace

std::vector<uint8_t> encode_pi(int width, int height, const std::vector<uint8_t>& numbers,
                               const std::vector<Rgb>& palette, const std::string& comment, bool two_to_one)
{
    const int colours = palette.size() > 16 ? 256 : 16;
    const std::string signature_and_comment = "Pi" + comment;
    std::vector<uint8_t> out(signature_and_comment.begin(), signature_and_comment.end());
    out.insert(out.end(), {0x1A, 0x00, 0x00, uint8_t(two_to_one ? 2 : 0), uint8_t(two_to_one ? 1 : 0),
                           uint8_t(colours == 256 ? 8 : 4), 'P', 'C', '9', '8', 0, 0});
    append_be16(out, width);
    append_be16(out, height);
    for (int i = 0; i < colours; ++i) {
        Rgb c = i < int(palette.size()) ? palette[i] : Rgb{};
        out.insert(out.end(), {c.red, c.green, c.blue});
    }
    std::vector<uint8_t> bits = PiEncoder(width, numbers, colours).encode();
    out.insert(out.end(), bits.begin(), bits.end());
    out.insert(out.end(), 4, 0);  // the zero bits writers leave at the end
    return out;
}

} // namespace pictures
