/*
 * Compares pictures with PNG files kept in the source tree, or rewrites those files when the
 * environment asks for it. MatchesReference returns a gtest result that tells how many pixels
 * differ and where the first one is. Crop cuts out a part, so that a test can compare just that.
 */
#include "support/reference_picture.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "host/png_writer.h"
#include "support/png_reader.h"

namespace gyrola::test {

namespace {

std::filesystem::path PictureFile(const std::string& name) {
    return std::filesystem::path(GYROLA_SOURCE_DIR) / "tests" / "reference" / (name + ".png");
}

bool Remaking() {
    // Only the exact value "1" counts; unset, empty or "true" means compare.
    const char* remake = std::getenv("GYROLA_REMAKE_REFERENCES");
    return remake && std::string_view(remake) == "1";
}

}  // namespace

std::optional<device::Image> ReferencePicture(const std::string& name) {
    return ReadPng(PictureFile(name));
}

::testing::AssertionResult MatchesReference(const device::Image& image, const std::string& name) {
    // In this mode nothing is compared: the image replaces its reference, and the check fails only
    // if the file cannot be written.
    if (Remaking()) {
        std::string error;
        if (!device::WritePng(PictureFile(name), image, error)) {
            return ::testing::AssertionFailure() << error;
        }
        return ::testing::AssertionSuccess();
    }
    // The reference is read without alpha, so its top bytes are 0, and an image with anything else
    // there differs.
    const auto reference = ReferencePicture(name);
    if (!reference) return ::testing::AssertionFailure() << "no reference picture " << name;
    // Equal sizes must be settled first, since the loop below uses one index for both pictures.
    if (reference->width != image.width || reference->height != image.height) {
        return ::testing::AssertionFailure()
               << name << " is " << reference->width << "x" << reference->height << ", not "
               << image.width << "x" << image.height;
    }
    int differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] == reference->pixels[i]) continue;
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    // Pixels lie row by row: at a width of 320, index 645 is x 5, y 2.
    const int x = static_cast<int>(first % static_cast<size_t>(image.width));
    const int y = static_cast<int>(first / static_cast<size_t>(image.width));
    std::ostringstream where;
    where << "; first at (" << x << ", " << y << "): 0x" << std::hex << image.pixels[first]
          << ", reference 0x" << reference->pixels[first];
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << name << where.str();
}

// The right and bottom edges are excluded: left 2, top 3, right 5, bottom 4 gives 3 x 1 pixels.
// The rectangle must lie within the image, as the indexes are not checked.
device::Image Crop(const device::Image& image, RECT rect) {
    device::Image part{rect.right - rect.left, rect.bottom - rect.top, {}};
    part.pixels.reserve(static_cast<size_t>(part.width) * static_cast<size_t>(part.height));
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            part.pixels.push_back(image.pixels[static_cast<size_t>(y) * image.width + x]);
        }
    }
    return part;
}

}  // namespace gyrola::test
