// A decoded picture in memory: 32-bit pixels (0x00RRGGBB), row-major, top row first.
#pragma once

#include <cstdint>
#include <vector>

namespace gyrola::device {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

}  // namespace gyrola::device
