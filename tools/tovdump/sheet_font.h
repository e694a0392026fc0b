// The contact sheet's text. Shift-JIS titles and names are drawn with a Japanese outline font
// that fontconfig finds at run time (IPA Gothic, say), through FreeType; where none is
// installed, with the 5 x 7 ASCII font, which shows every other character as "?".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovdump {

// The outline font's size: small enough for a thumbnail's label, large enough for kanji.
constexpr int sheet_text_pixels = 12;

class SheetFont {
public:
    // Looks for a font with the Japanese characters; the ASCII font when there is none.
    static SheetFont find();
    SheetFont(SheetFont&&) noexcept;
    ~SheetFont();

    // The font file in use; empty for the ASCII font.
    const std::string& file() const { return file_; }
    int line_height() const;
    // Pixels from the left of `text`'s first character to the right of its last.
    int width_of(std::string_view shift_jis) const;
    // Draws `text` with its top left at (x, y) into an RGBA picture of width x height, cut
    // with "..." where it would pass `max_width` pixels; what falls outside is left out.
    // False when a character could not be shown (drawn as "?").
    bool draw(std::vector<uint8_t>& rgba, int width, int height, int x, int y, std::string_view shift_jis,
              std::array<uint8_t, 3> colour, int max_width) const;

private:
    struct Face;
    SheetFont();
    std::unique_ptr<Face> face_;
    std::string file_;
};

} // namespace tovdump
