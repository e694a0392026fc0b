#include "pictures/maki_writer.h"

#include "pictures/byte_fields.h"

namespace pictures {
namespace {

constexpr int line_bytes = 320, lines = 400, xor_lines = 2;

} // namespace

std::vector<uint8_t> encode_maki(const std::vector<uint8_t>& numbers, const std::vector<Rgb>& palette,
                                 const std::string& user)
{
    std::vector<uint8_t> bytes(size_t(line_bytes) * lines);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(numbers[2 * i] << 4 | (numbers[2 * i + 1] & 0x0F));
    for (size_t at = bytes.size(); at-- > size_t(xor_lines) * line_bytes;)
        bytes[at] ^= bytes[at - size_t(xor_lines) * line_bytes];

    std::vector<uint8_t> flag_a(1000, 0), flag_b, pixels[2];
    for (int block = 0; block < 8000; ++block) {
        int top = block / 80 * 4, left = block % 80 * 4;
        uint16_t mask = 0;
        for (int i = 0; i < 16; ++i)
            if (bytes[size_t(top + i / 4) * line_bytes + size_t(left + i % 4)] != 0)
                mask = uint16_t(mask | 0x8000 >> i);
        if (mask == 0)
            continue;
        flag_a[size_t(block) / 8] = uint8_t(flag_a[size_t(block) / 8] | 0x80 >> (block % 8));
        append_be16(flag_b, mask);
    }
    for (size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] != 0)
            pixels[at < bytes.size() / 2 ? 0 : 1].push_back(bytes[at]);

    std::string name = user.substr(0, 20);
    name.resize(20, ' ');
    std::string head = "MAKI01A PC98" + name;
    std::vector<uint8_t> file(head.begin(), head.end());
    for (size_t v : {flag_b.size(), pixels[0].size(), pixels[1].size(), size_t(0), size_t(0), size_t(0),
                     size_t(640), size_t(400)})
        append_be16(file, v);
    for (size_t i = 0; i < 16; ++i) {
        Rgb c = i < palette.size() ? palette[i] : Rgb{};
        file.insert(file.end(), {uint8_t(c.green & 0xF0), uint8_t(c.red & 0xF0), uint8_t(c.blue & 0xF0)});
    }
    for (const std::vector<uint8_t>* part : {&flag_a, &flag_b, &pixels[0], &pixels[1]})
        file.insert(file.end(), part->begin(), part->end());
    return file;
}

} // namespace pictures
