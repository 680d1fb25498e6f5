// The device screen: a 32-bit framebuffer (0x00RRGGBB) of the device's size, and its power.
#pragma once

#include <cstdint>
#include <vector>

namespace gyrola::device {

struct Screen {
    Screen(int width, int height)
        : width(width), height(height), pixels(static_cast<size_t>(width) * height, 0) {}

    int width;
    int height;
    std::vector<std::uint32_t> pixels;  // row-major, pitch == width
    bool powerOn = true;                // off: hosts and screenshots show black
    std::uint64_t generation = 0;       // bumped by every drawing into the framebuffer

    std::uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    void Touch() { ++generation; }
};

}  // namespace gyrola::device
