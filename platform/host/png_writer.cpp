#include "host/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output_file.h"
#include "host/quote.h"

namespace gyrola::device {

namespace {

// libpng reports errors by long-jumping; its message is kept here for the caller.
struct PngError {
    char message[128] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Only plain C data lives in this frame, so the long jump on an error skips no destructor.
bool Encode(std::FILE* file, const Image& image, png_bytep row, PngError* error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are written often (tests take many) and read back at once, so speed counts
    // more than size: on the face, any zlib compression costs the encoder at least eight times
    // as much as storing the rows unfiltered, for a file four times smaller.
    png_set_compression_level(png, Z_NO_COMPRESSION);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    const std::uint32_t* pixel = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x, ++pixel) {
            row[3 * x] = static_cast<png_byte>(*pixel >> 16);
            row[3 * x + 1] = static_cast<png_byte>(*pixel >> 8);
            row[3 * x + 2] = static_cast<png_byte>(*pixel);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Image VisibleImage(const Screen& screen) {
    Image image{screen.width, screen.height, screen.pixels};
    if (!screen.powerOn) std::fill(image.pixels.begin(), image.pixels.end(), 0u);
    return image;
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        error = "cannot write " + Printable(file.string()) + ": the picture is empty";
        return false;
    }
    OutputFile out(file);
    if (out.ok()) {
        std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
        PngError pngError;
        const bool encoded = Encode(out.get(), image, row.data(), &pngError);
        // A failed write says why in errno; the encoder's own message is only "Write Error".
        if (std::ferror(out.get())) {
            out.Fail(std::strerror(errno));
        } else if (!encoded) {
            out.Fail(pngError.message[0] ? pngError.message : "the PNG encoder failed");
        }
    }
    if (out.Commit()) return true;
    error = out.error();
    return false;
}

}  // namespace gyrola::device
