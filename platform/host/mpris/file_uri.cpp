/*
 * Builds a file URI from a path's bytes, keeping unreserved characters and slashes and
 * percent-encoding the rest, so a space becomes %20.
 */
#include "host/mpris/file_uri.h"

namespace gyrola::device {

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string FileUri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char byte : path.native()) {
        // Where char is signed, bytes from 0x80 up are negative and would index kHex out of range.
        const auto c = static_cast<unsigned char>(byte);
        if (Unreserved(c) || c == '/') {
            uri += byte;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

}  // namespace gyrola::device
