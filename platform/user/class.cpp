// Window classes: RegisterClassW and UnregisterClassW.
#include <algorithm>

#include "user/class_table.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

std::shared_ptr<const WindowClass> FindClass(const UserState& user, LPCWSTR name) {
    if (!name) return nullptr;
    for (const auto& cls : user.classes) {
        const bool match = IS_INTRESOURCE(name)
                               ? cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                               : SameNameIgnoringCase(cls->name, name);
        if (match) return cls;
    }
    return nullptr;
}

}  // namespace gyrola::device

/// Registers a window class; 0 when the name is taken (ERROR_CLASS_ALREADY_EXISTS) or the record
/// lacks a name or procedure.
ATOM RegisterClassW(const WNDCLASSW* wc) {
    using namespace gyrola::device;
    UserState& user = User();
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !*wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(user, wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    if (user.nextAtom == 0) {  // every class atom has been handed out
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->atom = user.nextAtom++;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->windowExtra = wc->cbWndExtra;
    cls->icon = wc->hIcon;
    cls->background = wc->hbrBackground;
    user.classes.push_back(cls);
    return cls->atom;
}

/// Removes a class; FALSE when there is none of that name or windows of it still exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    using namespace gyrola::device;
    UserState& user = User();
    const auto cls = FindClass(user, className);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The table and `cls` hold two references; windows of the class hold the others.
    if (cls.use_count() > 2) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase(user.classes, cls);
    return TRUE;
}
