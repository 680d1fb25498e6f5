// gyrola_tile OUT.png IN.png...: the pictures side by side, top-aligned, with a clear gap
// between them, written as one RGBA PNG.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int GAP = 8;  // pixels of transparency between two pictures

// The pixels lie row by row without padding, four bytes each.
struct Picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> rgba;
};

std::optional<Picture> Read(const char* file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file)) return std::nullopt;
    // Must be set between the two read calls: it makes libpng convert whatever the file holds to
    // RGBA, and PNG_IMAGE_SIZE depends on it.
    png.format = PNG_FORMAT_RGBA;
    Picture p{png.width, png.height, std::vector<png_byte>(PNG_IMAGE_SIZE(png))};
    if (!png_image_finish_read(&png, nullptr, p.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    // At least one input is required, so the list of pictures is never empty below.
    if (argc < 3) {
        std::fprintf(stderr, "usage: gyrola_tile OUT.png IN.png...\n");
        return 2;
    }
    std::vector<Picture> pictures;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    for (int i = 2; i < argc; ++i) {
        auto p = Read(argv[i]);
        if (!p) {
            std::fprintf(stderr, "gyrola_tile: cannot read %s\n", argv[i]);
            return 1;
        }
        // The gap precedes every picture but the first: widths 100 and 50 give 158.
        width += p->width + (pictures.empty() ? 0 : GAP);
        height = std::max(height, p->height);
        pictures.push_back(std::move(*p));
    }

    // Zero bytes are transparent black, so the gaps and the space below shorter pictures need no
    // drawing.
    std::vector<png_byte> out(static_cast<size_t>(width) * height * 4, 0);
    size_t left = 0;
    for (const Picture& p : pictures) {
        const size_t row = static_cast<size_t>(p.width) * 4;
        for (png_uint_32 y = 0; y < p.height; ++y) {
            // The target offset is counted in pixels, then scaled to bytes: with width 158 and
            // left 108, row 2 starts at (316 + 108) * 4 = 1696.
            std::copy_n(p.rgba.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                        out.begin() + static_cast<std::ptrdiff_t>((y * width + left) * 4));
        }
        left += p.width + GAP;
    }

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    // The output is opened only after every input has been read. A stride of 0 means tightly
    // packed rows.
    if (!png_image_write_to_file(&png, argv[1], 0, out.data(), 0, nullptr)) {
        std::fprintf(stderr, "gyrola_tile: cannot write %s: %s\n", argv[1], png.message);
        return 1;
    }
    return 0;
}
