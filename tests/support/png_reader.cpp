#include "support/png_reader.h"

#include <png.h>

#include <vector>

namespace gyrola::test {

std::optional<device::Image> ReadPng(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    device::Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.reserve(rgb.size() / 3);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        image.pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 |
                               rgb[i + 2]);
    }
    return image;
}

}  // namespace gyrola::test
