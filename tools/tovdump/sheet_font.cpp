#include "tools/tovdump/sheet_font.h"

#include <algorithm>
#include <optional>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/tovdump/bitmap_font.h"
#include "platform/sjis.h"
#include "tools/tovdump/shift_jis_text.h"

namespace tovdump {
namespace {

constexpr int ascii_line_height = glyph_height + 3;
// Characters a font must have to be taken: katakana and kanji of a title.
constexpr FcChar32 japanese_probe[] = {0x30BF, 0x753B, 0x3042};

// The file and face index of an installed font with Japanese characters.
struct FontFile {
    std::string path;
    int index = 0;
};

// Asks fontconfig anew, so that a run sees the fonts installed now.
std::optional<FontFile> find_japanese_font()
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::optional<FontFile> found;
    FcChar8* path = nullptr;
    FcCharSet* characters = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch) {
        bool japanese = true;
        for (FcChar32 c : japanese_probe)
            japanese = japanese && FcCharSetHasChar(characters, c);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (japanese)
            found = FontFile{reinterpret_cast<const char*>(path), index};
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

} // namespace

struct SheetFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

SheetFont::SheetFont() = default;
SheetFont::SheetFont(SheetFont&&) noexcept = default;
SheetFont::~SheetFont() = default;

SheetFont SheetFont::find()
{
    SheetFont font;
    const std::optional<FontFile> file = find_japanese_font();
    if (!file)
        return font;
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) || FT_New_Face(face->library, file->path.c_str(), file->index, &face->face) ||
        FT_Set_Pixel_Sizes(face->face, 0, sheet_text_pixels))
        return font;
    font.face_ = std::move(face);
    font.file_ = file->path;
    return font;
}

int SheetFont::line_height() const
{
    return face_ ? int(face_->face->size->metrics.height >> 6) + 1 : ascii_line_height;
}

namespace {

// The text as the ASCII font shows it: one "?" for each character it lacks.
std::string as_ascii(std::string_view shift_jis)
{
    std::string ascii;
    for (char32_t c : shift_jis_characters(shift_jis))
        ascii += c >= 32 && c <= 126 ? char(c) : '?';
    return ascii;
}

} // namespace

int SheetFont::width_of(std::string_view shift_jis) const
{
    if (!face_)
        return int(as_ascii(shift_jis).size()) * glyph_advance - 1;
    int width = 0;
    for (char32_t c : shift_jis_characters(shift_jis))
        if (!FT_Load_Char(face_->face, c, FT_LOAD_DEFAULT))
            width += int(face_->face->glyph->advance.x >> 6);
    return width;
}

bool SheetFont::draw(std::vector<uint8_t>& rgba, int width, int height, int x, int y, std::string_view shift_jis,
                     std::array<uint8_t, 3> colour, int max_width) const
{
    std::string text(shift_jis);
    if (width_of(text) > max_width) {  // the whole characters that fit before "..."
        size_t fits = 0;
        for (size_t at = 0; at < shift_jis.size();) {
            at += pc98::is_sjis_lead_byte(uint8_t(shift_jis[at])) && at + 1 < shift_jis.size() ? 2 : 1;
            if (width_of(std::string(shift_jis.substr(0, at)) + "...") > max_width)
                break;
            fits = at;
        }
        text = std::string(shift_jis.substr(0, fits)) + "...";
    }
    if (!face_) {
        const std::string ascii = as_ascii(text);
        draw_text(rgba, width, height, x, y, ascii, colour);
        return std::count(ascii.begin(), ascii.end(), '?') == std::count(text.begin(), text.end(), '?');
    }
    bool all_shown = true;
    const int baseline = y + int(face_->face->size->metrics.ascender >> 6);
    for (char32_t c : shift_jis_characters(text)) {
        FT_UInt glyph = FT_Get_Char_Index(face_->face, c);
        all_shown = all_shown && glyph != 0;
        if (FT_Load_Glyph(face_->face, glyph, FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot slot = face_->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int px = x + slot->bitmap_left + int(column), py = baseline - slot->bitmap_top + int(row);
                const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + column];
                if (coverage == 0 || px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                uint8_t* pixel = &rgba[(size_t(py) * width + px) * 4];
                for (int k = 0; k < 3; ++k)
                    pixel[k] = uint8_t((colour[k] * coverage + pixel[k] * (255 - coverage) + 127) / 255);
            }
        x += int(slot->advance.x >> 6);
    }
    return all_shown;
}

} // namespace tovdump
