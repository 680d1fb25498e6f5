/*
 * Writes an RgbImage to disk through libpng in the order the library needs: output file, header,
 * rows, end. Whether the alpha list is empty decides between three and four bytes per pixel, both
 * in the header and in the rows.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace gyrola::skin_art {

namespace {

// Lets the unique_ptr in WritePng close the file on each of its returns.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The pixels, top row first, as RGB or RGBA bytes.
void WriteRows(png_structp png, const RgbImage& image) {
    const bool hasAlpha = !image.alpha.empty();
    // Must agree with the colour type that WritePng puts in the header, or libpng would misread
    // the row.
    const std::size_t channels = hasAlpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * channels);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            png_byte* out = &row[static_cast<std::size_t>(x) * channels];
            // The casts keep the low eight bits: 0xC6E7DE gives C6, E7 and DE.
            out[0] = static_cast<png_byte>(c >> 16);
            out[1] = static_cast<png_byte>(c >> 8);
            out[2] = static_cast<png_byte>(c);
            // A list that is not empty needs width * height entries.
            if (hasAlpha) out[3] = image.alpha[static_cast<std::size_t>(y) * image.width + x];
        }
        png_write_row(png, row.data());
    }
}

}  // namespace

bool WritePng(const RgbImage& image, const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // With its default error handler libpng reports a failure by jumping back here, where setjmp
    // then returns nonzero.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.alpha.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    WriteRows(png, image);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace gyrola::skin_art
