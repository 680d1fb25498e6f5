// Resources compiled into the executable, handed to the device at boot.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace gyrola::device {

enum class ResourceType { Bitmap, Icon };

// A resource has a name ("IDB_BKGRD") or a number (101); `name` is empty for a numbered one.
// The data of both kinds is a BMP file (8-bit palette or 24-bit).
struct Resource {
    ResourceType type;
    std::u16string_view name;
    int id;
    std::span<const std::byte> data;
};

}  // namespace gyrola::device
