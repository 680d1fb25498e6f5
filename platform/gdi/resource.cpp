// Bitmaps and icons compiled into the executable, found by name or number.
#include <algorithm>
#include <cstdlib>

#include "core/device.h"
#include "gdi/bmp.h"
#include "gdi/gdi_state.h"
#include "gdi/inspect.h"
#include "win/kernel.h"
#include "win/resource.h"

using namespace gyrola::device;

namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// A resource number given as MAKEINTRESOURCE or as text "#101".
std::optional<int> NumberOf(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    const std::u16string_view text(name);
    if (text.size() < 2 || text.size() > 6 || text[0] != u'#') return std::nullopt;
    int number = 0;
    for (const char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9') return std::nullopt;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// Finds the resource (ignoring the case of names) and decodes it; null with the last error
// set when it is missing or cannot be decoded.
std::optional<Image> LoadImage(ResourceType type, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    const std::optional<int> number = NumberOf(name);
    for (const Resource& resource : Current().options.resources) {
        if (resource.type != type) continue;
        const bool match = number ? resource.name.empty() && resource.id == *number
                                  : SameName(resource.name, name);
        if (!match) continue;
        std::optional<Image> image = DecodeBmp(resource.data);
        if (!image) SetLastError(ERROR_INVALID_DATA);
        return image;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
}

}  // namespace

namespace gyrola::device {

const Image* IconImage(HICON icon) {
    const auto* object = Gdi().objects.Get<IconObject>(icon);
    return object ? &object->image : nullptr;
}

}  // namespace gyrola::device

// The device has one module: the instance handle is not looked at.
HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name) {
    std::optional<Image> image = LoadImage(ResourceType::Bitmap, name);
    if (!image) return nullptr;
    BitmapObject bitmap{image->width, image->height, 32, std::move(image->pixels)};
    return static_cast<HBITMAP>(Gdi().objects.Add(std::move(bitmap)));
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
    std::optional<Image> image = LoadImage(ResourceType::Icon, name);
    if (!image) return nullptr;
    return static_cast<HICON>(Gdi().objects.Add(IconObject{std::move(*image)}));
}

BOOL DestroyIcon(HICON icon) {
    HandleTable& objects = Gdi().objects;
    if (!objects.Get<IconObject>(icon)) return FALSE;
    return objects.Remove(icon) ? TRUE : FALSE;
}
