#include "pictures/png_writer.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace pictures {
namespace {

void append_bytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush(png_structp) {}

void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The packed rows of `picture`: several pixels a byte below 8 bits, leftmost in the high bits.
std::vector<uint8_t> pack_rows(const IndexedPng& picture, size_t row_bytes)
{
    std::vector<uint8_t> rows(row_bytes * picture.height, 0);
    int bits = picture.bit_depth, per_byte = 8 / bits;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint8_t value = picture.pixels[size_t(y) * picture.width + x] & ((1 << bits) - 1);
            rows[y * row_bytes + x / per_byte] |= uint8_t(value << (8 - bits * (x % per_byte + 1)));
        }
    return rows;
}

// Runs the writing steps of `fill` between the write struct's set-up and the end of the file.
template <class Fill>
std::vector<uint8_t> write_png(Fill fill)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("out of memory for a PNG");
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the PNG cannot be written");
    }
    png_set_write_fn(png, &out, append_bytes, flush);
    fill(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<png_bytep> row_pointers(std::vector<uint8_t>& rows, int height, size_t row_bytes)
{
    std::vector<png_bytep> pointers(height);
    for (int y = 0; y < height; ++y)
        pointers[y] = &rows[y * row_bytes];
    return pointers;
}

void set_offset(png_structp png, png_infop info, std::optional<PngOffset> offset)
{
    if (offset)
        png_set_oFFs(png, info, offset->x, offset->y, PNG_OFFSET_PIXEL);
}

} // namespace

std::vector<uint8_t> encode_png_rgba(int width, int height, std::span<const uint8_t> rgba, std::optional<PngOffset> offset)
{
    std::vector<uint8_t> rows(rgba.begin(), rgba.end());
    std::vector<png_bytep> pointers = row_pointers(rows, height, size_t(width) * 4);
    return write_png([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        set_offset(png, info, offset);
        png_set_rows(png, info, pointers.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    });
}

std::vector<uint8_t> encode_png_indexed(const IndexedPng& picture)
{
    size_t row_bytes = (size_t(picture.width) * picture.bit_depth + 7) / 8;
    std::vector<uint8_t> rows = pack_rows(picture, row_bytes);
    std::vector<png_bytep> pointers = row_pointers(rows, picture.height, row_bytes);
    std::vector<png_color> palette;
    for (const Rgb& c : picture.palette)
        palette.push_back({c.red, c.green, c.blue});
    std::vector<png_byte> alphas(picture.alphas.begin(), picture.alphas.end());
    return write_png([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, picture.width, picture.height, picture.bit_depth, PNG_COLOR_TYPE_PALETTE,
                     picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!alphas.empty())
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        set_offset(png, info, picture.offset);
        png_set_rows(png, info, pointers.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    });
}

bool save_file(const std::string& path, std::span<const uint8_t> bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace pictures
