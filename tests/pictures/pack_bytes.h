// Packs assembled byte by byte, field by field as the pack formats lay them out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pictures_test {

struct PackBytes {
    std::vector<uint8_t> bytes;

    PackBytes& u8(uint8_t v) { bytes.push_back(v); return *this; }
    PackBytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    PackBytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    PackBytes& raw(const std::vector<uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); return *this; }
    // The text, then zero bytes up to `field` bytes where a field is given.
    PackBytes& text(const std::string& s, size_t field = 0)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        if (field > s.size())
            bytes.insert(bytes.end(), field - s.size(), 0);
        return *this;
    }

    // "TOV", five zero bytes, the title and zero bytes up to 32.
    PackBytes& header(const std::string& title) { return text("TOV").text("", 5).text(title, 32); }
    // The length with the zero byte, the text, the zero byte.
    PackBytes& description(const std::string& s) { return u16(uint16_t(s.size() + 1)).text(s).u8(0); }

    PackBytes& image_record(uint8_t kind, const std::string& names, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                            const std::vector<uint8_t>& stream, uint16_t record_param)
    {
        u8(kind).u16(uint16_t(names.size())).u16(uint16_t(stream.size() + 2));
        u16(uint16_t(x1)).u16(uint16_t(y1)).u16(uint16_t(x2)).u16(uint16_t(y2));
        return text(names).raw(stream).u16(record_param);
    }
    PackBytes& palette_record(const std::string& names, uint16_t offset, const std::vector<uint8_t>& rgb)
    {
        return u8(0).u16(uint16_t(names.size())).u16(offset).u16(uint16_t(rgb.size())).text(names).raw(rgb);
    }
};

// A stream of the colour table 0..31, then `band0` and four empty bands.
inline std::vector<uint8_t> stream_of(const std::vector<uint8_t>& band0)
{
    std::vector<uint8_t> s;
    for (int i = 0; i < 32; ++i)
        s.push_back(uint8_t(i));
    s.insert(s.end(), band0.begin(), band0.end());
    s.insert(s.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return s;
}

// A stream that draws only pair 0, both pixels `colour` (twin_raw).
inline std::vector<uint8_t> one_pair_stream(uint8_t colour) { return stream_of({0xFD, colour}); }

} // namespace pictures_test
