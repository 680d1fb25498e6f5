// BMP files built in memory for the tests: 8-bit palette (plain or run-length encoded) and
// 24-bit, bottom-up or top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gyrola::test {

struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int infoSize = 40;  // 40, or 124 for the newest header form
};

class BmpWriter {
  public:
    /// An 8-bit picture: `palette` as 0x00RRGGBB, `indices` row by row from the top.
    static std::vector<std::byte> Palette(const BmpLayout& layout,
                                          const std::vector<std::uint32_t>& palette,
                                          const std::vector<std::uint8_t>& indices) {
        const int stride = (layout.width + 3) / 4 * 4;
        std::vector<std::uint8_t> rows;
        for (int row = 0; row < layout.height; ++row) {
            const int y = layout.topDown ? row : layout.height - 1 - row;
            for (int x = 0; x < stride; ++x) {
                rows.push_back(x < layout.width ? indices[y * layout.width + x] : 0);
            }
        }
        return File(layout, 8, 0, palette, rows);
    }

    /// An 8-bit picture whose pixel data is the given run-length code.
    static std::vector<std::byte> Rle8(const BmpLayout& layout,
                                       const std::vector<std::uint32_t>& palette,
                                       const std::vector<std::uint8_t>& code) {
        return File(layout, 8, 1, palette, code);
    }

    /// A 24-bit picture: `pixels` as 0x00RRGGBB, row by row from the top.
    static std::vector<std::byte> Rgb(const BmpLayout& layout,
                                      const std::vector<std::uint32_t>& pixels) {
        const int stride = (layout.width * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> rows;
        for (int row = 0; row < layout.height; ++row) {
            const int y = layout.topDown ? row : layout.height - 1 - row;
            for (int x = 0; x < layout.width; ++x) {
                const std::uint32_t p = pixels[y * layout.width + x];
                rows.insert(rows.end(),
                            {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p >> 16)});
            }
            rows.resize(rows.size() + (stride - layout.width * 3), 0);
        }
        return File(layout, 24, 0, {}, rows);
    }

    /// Overwrites the little-endian field of `size` bytes at `offset`.
    static void Patch(std::vector<std::byte>& file, std::size_t offset, std::uint32_t value,
                      int size = 4) {
        for (int i = 0; i < size; ++i) file[offset + i] = std::byte(value >> (8 * i));
    }

  private:
    static std::vector<std::byte> File(const BmpLayout& layout, int bits, std::uint32_t compression,
                                       const std::vector<std::uint32_t>& palette,
                                       const std::vector<std::uint8_t>& pixels) {
        const std::size_t pixelOffset = 14 + layout.infoSize + 4 * palette.size();
        std::vector<std::byte> file(pixelOffset + pixels.size());
        file[0] = std::byte{'B'};
        file[1] = std::byte{'M'};
        Patch(file, 2, static_cast<std::uint32_t>(file.size()));
        Patch(file, 10, static_cast<std::uint32_t>(pixelOffset));
        Patch(file, 14, layout.infoSize);
        Patch(file, 18, layout.width);
        Patch(file, 22,
              static_cast<std::uint32_t>(layout.topDown ? -layout.height : layout.height));
        Patch(file, 26, 1, 2);
        Patch(file, 28, bits, 2);
        Patch(file, 30, compression);
        Patch(file, 34, static_cast<std::uint32_t>(pixels.size()));
        Patch(file, 46, static_cast<std::uint32_t>(palette.size()));
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // 0x00RRGGBB little-endian is the file's blue, green, red, zero.
            Patch(file, 14 + layout.infoSize + 4 * i, palette[i] & 0xFFFFFF);
        }
        for (std::size_t i = 0; i < pixels.size(); ++i)
            file[pixelOffset + i] = std::byte{pixels[i]};
        return file;
    }
};

}  // namespace gyrola::test
