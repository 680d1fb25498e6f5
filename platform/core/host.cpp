// The host's defaults where they take more than nothing: a message box without a
// dialog to show it in is one line on stderr.
#include <algorithm>
#include <cstdio>

#include "core/host.h"
#include "core/utf8.h"

namespace gyrola::device {

void Host::ShowMessageBox(std::u16string_view caption, std::u16string_view text) {
    std::string line = ToUtf8(caption) + ": " + ToUtf8(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace gyrola::device
