// BMP decoding. The data comes from outside the device, so every offset, size and count is
// checked against the data before it is used.
#include "gdi/bmp.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace gyrola::device {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
constexpr std::uint32_t kRgb = 0;   // BI_RGB: uncompressed
constexpr std::uint32_t kRle8 = 1;  // BI_RLE8: run-length encoded 8-bit indices

class Bytes {
  public:
    explicit Bytes(std::span<const std::byte> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    /// Whether [offset, offset + count) lies inside the data.
    bool Has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    std::uint8_t U8(std::size_t offset) const {
        return std::to_integer<std::uint8_t>(data_[offset]);
    }
    std::uint16_t U16(std::size_t offset) const {
        return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
    }
    std::uint32_t U32(std::size_t offset) const {
        return static_cast<std::uint32_t>(U16(offset)) |
               (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

  private:
    std::span<const std::byte> data_;
};

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive here
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteCount = 0;
    std::size_t pixelOffset = 0;
};

std::optional<Header> ReadHeader(const Bytes& bytes) {
    if (!bytes.Has(0, kFileHeaderSize + 40) || bytes.U8(0) != 'B' || bytes.U8(1) != 'M') {
        return std::nullopt;
    }
    const std::uint32_t infoSize = bytes.U32(14);
    // The info header of version 3 and its later, longer forms; their extra fields are not
    // needed for palette and 24-bit pictures.
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
        return std::nullopt;
    }
    if (!bytes.Has(kFileHeaderSize, infoSize)) return std::nullopt;

    Header h;
    const std::int32_t width = bytes.I32(18);
    const std::int32_t height = bytes.I32(22);
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    h.width = width;
    h.height = std::abs(std::int64_t{height});
    h.topDown = height < 0;
    if (h.width > kMaxSide || h.height > kMaxSide || h.width * h.height > kMaxPixels) {
        return std::nullopt;
    }
    if (bytes.U16(26) != 1) return std::nullopt;  // planes
    h.bitsPerPixel = bytes.U16(28);
    h.compression = bytes.U32(30);
    const bool rgb = h.compression == kRgb;
    const bool rle8 = h.compression == kRle8 && h.bitsPerPixel == 8 && !h.topDown;
    if ((h.bitsPerPixel != 8 && h.bitsPerPixel != 24) || !(rgb || rle8)) return std::nullopt;

    h.pixelOffset = bytes.U32(10);
    h.paletteOffset = kFileHeaderSize + infoSize;
    if (h.pixelOffset < h.paletteOffset || h.pixelOffset > bytes.size()) return std::nullopt;
    if (h.bitsPerPixel == 8) {
        const std::uint32_t used = bytes.U32(46);
        h.paletteCount = used == 0 ? 256 : used;
        if (h.paletteCount > 256) return std::nullopt;
        // The palette lies between the headers and the pixels.
        if (std::uint64_t{h.paletteOffset} + 4 * h.paletteCount > h.pixelOffset) {
            return std::nullopt;
        }
    }
    return h;
}

// The palette as pixels; indices beyond it read as black.
std::array<std::uint32_t, 256> ReadPalette(const Bytes& bytes, const Header& h) {
    std::array<std::uint32_t, 256> palette{};
    for (std::size_t i = 0; i < h.paletteCount; ++i) {
        const std::size_t at = h.paletteOffset + 4 * i;
        palette[i] = (std::uint32_t{bytes.U8(at + 2)} << 16) |
                     (std::uint32_t{bytes.U8(at + 1)} << 8) | bytes.U8(at);
    }
    return palette;
}

bool DecodeRows(const Bytes& bytes, const Header& h, Image& image) {
    const std::uint64_t stride = ((h.width * h.bitsPerPixel + 31) / 32) * 4;
    if (!bytes.Has(h.pixelOffset, stride * h.height)) return false;
    const std::array<std::uint32_t, 256> palette = ReadPalette(bytes, h);
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::int64_t y = h.topDown ? row : h.height - 1 - row;
        std::uint32_t* out = image.pixels.data() + y * h.width;
        const std::size_t in = h.pixelOffset + static_cast<std::size_t>(row * stride);
        for (std::int64_t x = 0; x < h.width; ++x) {
            if (h.bitsPerPixel == 8) {
                out[x] = palette[bytes.U8(in + x)];
            } else {
                const std::size_t at = in + 3 * x;
                out[x] = (std::uint32_t{bytes.U8(at + 2)} << 16) |
                         (std::uint32_t{bytes.U8(at + 1)} << 8) | bytes.U8(at);
            }
        }
    }
    return true;
}

// Run-length encoded rows, bottom row first. Pixels no run reaches keep palette colour 0;
// runs past the right edge are cut there. Data that ends inside a run is refused.
bool DecodeRle8(const Bytes& bytes, const Header& h, Image& image) {
    const std::array<std::uint32_t, 256> palette = ReadPalette(bytes, h);
    std::fill(image.pixels.begin(), image.pixels.end(), palette[0]);
    std::int64_t x = 0;
    std::int64_t row = 0;  // from the bottom
    const auto put = [&](std::uint8_t index) {
        if (x < h.width && row < h.height) {
            image.pixels[static_cast<std::size_t>((h.height - 1 - row) * h.width + x)] =
                palette[index];
        }
        ++x;
    };
    std::size_t at = h.pixelOffset;
    while (row < h.height) {
        if (at >= bytes.size()) break;  // no end marker: the data's end ends the picture
        if (!bytes.Has(at, 2)) return false;
        const std::uint8_t count = bytes.U8(at);
        const std::uint8_t value = bytes.U8(at + 1);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(value);
        } else if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            if (!bytes.Has(at, 2)) return false;
            x += bytes.U8(at);
            row += bytes.U8(at + 1);
            at += 2;
        } else {  // `value` literal indices, padded to an even count
            if (!bytes.Has(at, value)) return false;
            for (int i = 0; i < value; ++i) put(bytes.U8(at + i));
            at += value + (value & 1);
        }
    }
    return true;
}

}  // namespace

std::optional<Image> DecodeBmp(std::span<const std::byte> data) {
    const Bytes bytes(data);
    const std::optional<Header> header = ReadHeader(bytes);
    if (!header) return std::nullopt;
    Image image;
    image.width = static_cast<int>(header->width);
    image.height = static_cast<int>(header->height);
    image.pixels.assign(static_cast<std::size_t>(header->width * header->height), 0);
    const bool ok = header->compression == kRle8 ? DecodeRle8(bytes, *header, image)
                                                 : DecodeRows(bytes, *header, image);
    if (!ok) return std::nullopt;
    return image;
}

}  // namespace gyrola::device
