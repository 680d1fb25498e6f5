// MultiByteToWideChar and WideCharToMultiByte for UTF-8 (also the ANSI code page) and 1252.
#include <cstring>
#include <optional>
#include <string>

#include "kernel/cp1252.h"
#include "kernel/text_out.h"
#include "kernel/utf.h"
#include "win/kernel.h"

namespace gyrola::device {
namespace {

enum class Page { Utf8, Cp1252 };

std::optional<Page> PageOf(UINT codePage) {
    // The device's ANSI code page is UTF-8, so that every file name has an 8-bit form.
    if (codePage == CP_ACP || codePage == CP_UTF8) return Page::Utf8;
    if (codePage == 1252) return Page::Cp1252;
    return std::nullopt;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace
}  // namespace gyrola::device

using namespace gyrola::device;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                        int wideLength) {
    const auto page = PageOf(codePage);
    if (!page) return Fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (!text || length == 0 || length < -1 || wideLength < 0 || (wideLength > 0 && !wide)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // A length of -1 takes the text with its terminator, which is converted too.
    const std::string_view input(
        text, length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length));
    std::u16string converted;
    if (*page == Page::Utf8) {
        bool invalid = false;
        converted = utf::Utf8ToUtf16(input, &invalid);
        if (invalid && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        converted.reserve(input.size());
        for (const char c : input) converted.push_back(Cp1252ToUnicode(static_cast<BYTE>(c)));
    }
    return DeliverText(converted, wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text,
                        int length, LPCSTR defaultChar, LPBOOL usedDefault) {
    const auto page = PageOf(codePage);
    if (!page) return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowed = *page == Page::Utf8 ? WC_ERR_INVALID_CHARS : 0;
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (!wide || wideLength == 0 || wideLength < -1 || length < 0 || (length > 0 && !text)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // UTF-8 has a form for every character: no default character applies.
    if (*page == Page::Utf8 && (defaultChar || usedDefault)) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string_view input(wide, wideLength == -1
                                              ? std::char_traits<char16_t>::length(wide) + 1
                                              : static_cast<std::size_t>(wideLength));
    std::string converted;
    if (*page == Page::Utf8) {
        bool invalid = false;
        // The ANSI page keeps the bytes of host names that are not UTF-8, so that such a
        // name converts to a path that the sound library can open.
        converted = codePage == CP_ACP ? utf::Utf16ToUtf8KeepingHostBytes(input, &invalid)
                                       : utf::Utf16ToUtf8(input, &invalid);
        if (invalid && (flags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        // Characters without a 1252 byte become the default character (one per character, a
        // surrogate pair included); there is no best-fit mapping to similar letters.
        bool used = false;
        const char fallback = defaultChar ? *defaultChar : '?';
        converted.reserve(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (const auto byte = UnicodeToCp1252(input[i])) {
                converted.push_back(static_cast<char>(*byte));
                continue;
            }
            const bool pair = input[i] >= 0xD800 && input[i] <= 0xDBFF && i + 1 < input.size() &&
                              input[i + 1] >= 0xDC00 && input[i + 1] <= 0xDFFF;
            if (pair) ++i;
            converted.push_back(fallback);
            used = true;
        }
        if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    }
    return DeliverText(converted, text, length);
}
