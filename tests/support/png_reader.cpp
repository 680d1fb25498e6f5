/*
 * Decodes a PNG with libpng's simplified API into tightly packed bytes and joins those into one
 * 32-bit value per pixel.
 */
#include "support/png_reader.h"

#include <png.h>

#include <vector>

namespace gyrola::test {

std::optional<device::Image> ReadPng(const std::filesystem::path& file, bool alpha) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Only the header is read here; the size of the buffer depends on the width, height and the
    // format chosen below.
    if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    const size_t step = alpha ? 4 : 3;
    device::Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.reserve(bytes.size() / step);
    for (size_t i = 0; i + step - 1 < bytes.size(); i += step) {
        // Bytes 12 34 56 80 (hex) become 0x80123456 with alpha; without it, the top byte is 0.
        const std::uint32_t a = alpha ? std::uint32_t(bytes[i + 3]) << 24 : 0;
        image.pixels.push_back(a | std::uint32_t(bytes[i]) << 16 |
                               std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    }
    return image;
}

}  // namespace gyrola::test
