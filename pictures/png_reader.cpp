#include "pictures/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace pictures {
namespace {

// Larger pictures are refused before their rows are read (libpng's own limit is a million).
constexpr png_uint_32 largest_side = 20000;

// Everything the libpng callbacks and the decoding touch, kept behind one pointer so that
// nothing of it lives in a register across the setjmp, and no object with a destructor lives
// in a frame that a longjmp out of libpng skips.
struct PngDecoder {
    std::span<const uint8_t> bytes;
    size_t position = 0;
    std::string error;
    png_structp png = nullptr;
    png_infop info = nullptr;
    DecodeResult result;
    std::vector<uint8_t> rows;     // the kept rows, as libpng delivers them
    std::vector<uint8_t> scratch;  // rows below the screen
    std::vector<uint8_t> alphas;   // indexed: the alpha of each palette entry
    bool has_transparent_entry = false;
    size_t row_bytes = 0;
    bool rows_read = false;  // every row is in: what follows (IEND) is not needed for the picture
};

void read_bytes(png_structp png, png_bytep out, size_t count)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (count > decoder->bytes.size() - decoder->position)
        png_error(png, "the file ends early");
    std::memcpy(out, decoder->bytes.data() + decoder->position, count);
    decoder->position += count;
}

void on_error(png_structp png, png_const_charp message)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png));
    decoder->error = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Indexed: one colour number per byte, the palette and the transparent entries.
void set_up_indexed(PngDecoder& d, Picture& picture)
{
    png_set_packing(d.png);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(d.png, d.info, &entries, &count) == 0)
        png_error(d.png, "indexed picture without a palette");
    for (int i = 0; i < count && i < 256; ++i)
        picture.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
}

// Grey and true colour: 8-bit red, green, blue, alpha.
void set_up_true_colour(PngDecoder& d, int colour_type, int bit_depth)
{
    if (bit_depth == 16)
        png_set_strip_16(d.png);  // an alpha's high byte keeps the same half
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(d.png);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(d.png);
    if (!(colour_type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(d.png);
    if (!(colour_type & PNG_COLOR_MASK_ALPHA))
        png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
}

// The alphas of the tRNS chunk for the palette entries (255 where it gives none).
void read_palette_alphas(PngDecoder& d)
{
    d.alphas.assign(256, 255);
    png_bytep trans = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(d.png, d.info, &trans, &count, &colour) != 0 && trans)
        std::copy_n(trans, std::min(count, 256), d.alphas.begin());
    d.has_transparent_entry = !std::all_of(d.alphas.begin(), d.alphas.end(), is_opaque_alpha);
}

// Row y of what libpng delivers: straight into the picture when its rows are the picture's
// own (indexed, at most the screen's width), else into the kept rows.
png_bytep row_storage(PngDecoder& d, Picture& picture, int y)
{
    if (y >= picture.height)
        return d.scratch.data();
    if (d.rows.empty())
        return &picture.pixels[size_t(y) * picture.width];
    return &d.rows[y * d.row_bytes];
}

void keep_rows(PngDecoder& d, Picture& picture)
{
    if (d.has_transparent_entry || !picture.indexed)
        picture.track_transparency();
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = d.rows.empty() ? &picture.pixels[size_t(y) * picture.width] : &d.rows[y * d.row_bytes];
        if (picture.indexed) {
            if (!d.rows.empty())
                std::copy_n(row, picture.width, &picture.pixels[size_t(y) * picture.width]);
            if (d.has_transparent_entry)
                for (int x = 0; x < picture.width; ++x)
                    picture.opaque[size_t(y) * picture.width + x] = is_opaque_alpha(d.alphas[row[x]]);
            continue;  // without a transparent entry there are no opaque bytes to set
        }
        uint8_t* opaque = &picture.opaque[size_t(y) * picture.width];
        uint8_t* out = &picture.pixels[size_t(y) * picture.width * 3];
        for (int x = 0; x < picture.width; ++x) {
            std::copy_n(&row[x * 4], 3, &out[x * 3]);
            opaque[x] = is_opaque_alpha(row[x * 4 + 3]);
        }
    }
}

void decode(PngDecoder& d)
{
    png_set_read_fn(d.png, &d, read_bytes);
    png_set_user_limits(d.png, largest_side, largest_side);
    // Every chunk's CRC already covers the compressed bytes; the stream's own checksum of what
    // they inflate to would be a sixth of the decoding's time and catch nothing more.
    png_set_option(d.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(d.png, d.info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr, nullptr);

    bool indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    d.result.picture = make_picture(int(width), int(height), indexed);
    Picture& picture = d.result.picture;
    if (indexed) {
        set_up_indexed(d, picture);
        read_palette_alphas(d);
    } else {
        set_up_true_colour(d, colour_type, bit_depth);
    }

    int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    size_t row_bytes = d.row_bytes = png_get_rowbytes(d.png, d.info);
    bool rows_are_pixels = indexed && row_bytes == size_t(picture.width);
    if (!rows_are_pixels)
        d.rows.assign(row_bytes * picture.height, 0);
    d.scratch.assign(row_bytes, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = row_storage(d, picture, int(y));
            png_read_rows(d.png, &row, nullptr, 1);
        }
    }
    d.rows_read = true;
    png_read_end(d.png, nullptr);
    keep_rows(d, picture);
}

} // namespace

bool is_png(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

DecodeResult decode_png(std::span<const uint8_t> bytes)
{
    PngDecoder decoder;
    decoder.bytes = bytes;
    PngDecoder* d = &decoder;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, on_error, on_warning);
    if (!d->png)
        return {{}, "out of memory"};
    d->info = png_create_info_struct(d->png);
    if (!d->info) {
        png_destroy_read_struct(&d->png, nullptr, nullptr);
        return {{}, "out of memory"};
    }
    if (setjmp(png_jmpbuf(d->png)) == 0) {
        decode(*d);
    } else if (d->rows_read) {
        // Complete pixel data with a damaged or missing end (IEND): the picture is whole.
        keep_rows(*d, d->result.picture);
        d->result.note = "PNG: the file ends after its pixel data without its IEND chunk (" +
                         (d->error.empty() ? std::string("cut short") : d->error) + "); the picture is drawn";
    } else {
        d->result.error = "PNG: " + (d->error.empty() ? std::string("out of memory") : d->error);
    }
    png_destroy_read_struct(&d->png, &d->info, nullptr);
    return std::move(d->result);
}

} // namespace pictures
