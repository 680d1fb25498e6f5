/*
 * Lays out a BMP in memory in file order: the two headers, the palette, then the pixel rows. The
 * sizes are worked out before anything is written, because the headers state them ahead of the
 * data.
 */
#include "bmp_writer.h"

namespace gyrola::skin_art {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const IndexedImage& image) {
    // Rounds the width up to a multiple of four: 190 gives 193 & ~3 = 192, so each row ends in two
    // padding bytes.
    const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(image.height);
    // Pixels start at byte 1078. The sum counts on exactly 256 palette entries of four bytes, so
    // it must change with the palette's size.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    out.reserve(offset + pixelBytes);

    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + pixelBytes);
    Put32(out, 0);  // reserved
    Put32(out, offset);

    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put32(out, static_cast<std::uint32_t>(image.height));  // positive: bottom row first
    Put16(out, 1);                                         // planes
    Put16(out, 8);                                         // bits per pixel
    Put32(out, 0);                                         // no compression
    Put32(out, pixelBytes);
    Put32(out, 2835);  // 72 dots per inch, both ways
    Put32(out, 2835);
    Put32(out, 256);  // colours used
    Put32(out, 0);    // all colours important

    for (std::uint32_t c : image.palette) {
        out.push_back(static_cast<std::uint8_t>(c));        // blue
        out.push_back(static_cast<std::uint8_t>(c >> 8));   // green
        out.push_back(static_cast<std::uint8_t>(c >> 16));  // red
        out.push_back(0);
    }

    // The positive height in the header promises the bottom row first, hence the backward loop.
    for (int y = image.height - 1; y >= 0; --y) {
        const auto row = image.index.begin() + std::ptrdiff_t(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(image.width)), 0);
    }
    return out;
}

}  // namespace gyrola::skin_art
