// A decoded picture as picvu keeps it: only the part that fits the 640 x 480 screen, either
// colour numbers with the palette the file defines, or true colour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

constexpr int screen_width = 640;
constexpr int screen_height = 480;

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// The colour number a quantised true-colour picture gives its transparent pixels, and the
// colour that entry gets: no opaque pixel ever shares it, so that "clear255" leaves exactly
// the transparent pixels out.
constexpr uint8_t transparent_number = 255;
constexpr Rgb transparent_entry_colour{255, 0, 255};

// Alpha below half is transparent, the rest opaque, in every format that carries alpha.
constexpr bool is_opaque_alpha(uint8_t alpha) { return alpha >= 128; }

struct Picture {
    int width = 0, height = 0;            // kept: at most screen_width x screen_height
    int file_width = 0, file_height = 0;  // as the file gives them
    // Where the file places its first dot on the screen (MAG, MAKI01, Pi, PIC); the Picture
    // then covers the screen from the top left to the file's far corner.
    int left = 0, top = 0;
    bool indexed = false;
    // Indexed: one colour number per pixel. True colour: red, green, blue per pixel.
    std::vector<uint8_t> pixels;
    // One byte per pixel, 0 where the file makes the pixel transparent; empty when no pixel is.
    std::vector<uint8_t> opaque;
    // Indexed: the entries the file defines (at most 256), entry i for colour number i.
    std::vector<Rgb> palette;
    // Quantised from true colour with transparent pixels: they have transparent_number, an entry
    // that `palette` (the opaque colours, from entry 0) does not reach.
    bool reserves_transparent_number = false;
    // Texts the file carries (MAG user name and comment, Pi comment), Shift-JIS, for notes.
    std::string text;

    bool clipped() const { return file_width > width || file_height > height; }
    bool outside_screen() const { return left >= screen_width || top >= screen_height; }
    bool is_opaque(size_t pixel) const { return opaque.empty() || opaque[pixel] != 0; }
    // Gives every pixel an opaque byte (1) that a reader may then clear.
    void track_transparency() { opaque.assign(size_t(width) * height, 1); }
    Rgb colour_at(int x, int y) const;  // true colour only
};

// A decoder's answer: the picture, or why there is none.
struct DecodeResult {
    Picture picture;
    std::string error;  // empty on success
    std::string note;   // a fault the picture was loaded despite, for the error stream
    explicit operator bool() const { return error.empty(); }
};

// Storage for a picture of `file_width` x `file_height`, clipped to the screen, all opaque.
Picture make_picture(int file_width, int file_height, bool indexed);

} // namespace pictures
