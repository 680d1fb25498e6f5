// The BMP loader on any bytes: a picture it returns has the size it claims, every pixel
// present and no alpha bits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gdi/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = gyrola::device::DecodeBmp({reinterpret_cast<const std::byte*>(data), size});
    if (!image) return 0;
    const bool sized = image->width > 0 && image->height > 0 &&
                       image->pixels.size() == static_cast<std::size_t>(image->width) *
                                                   static_cast<std::size_t>(image->height);
    bool opaque = true;
    for (std::uint32_t pixel : image->pixels) opaque = opaque && (pixel >> 24) == 0;
    if (!sized || !opaque) {
        std::fprintf(stderr, "bad picture: %dx%d, %zu pixels%s\n", image->width, image->height,
                     image->pixels.size(), opaque ? "" : ", alpha bits set");
        std::abort();
    }
    return 0;
}
