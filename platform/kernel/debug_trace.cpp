#include "kernel/debug_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kernel/utf.h"
#include "win/kernel.h"

namespace gyrola::device {

void DebugTrace(const char* format, ...) {
    const char* wanted = std::getenv("GYROLA_TRACE");
    if (!wanted || !*wanted) return;
    std::va_list args;
    va_start(args, format);
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // One write per line, so that lines of several threads do not interleave.
    const std::string line = std::string("gyrola: trace: ") + text + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace gyrola::device

// The device has no debugger attached: what a program says to one goes to stderr, a line at a
// time, as the device's own notices do.
void OutputDebugStringW(LPCWSTR text) {
    if (!text) return;
    std::string line = "gyrola: " + gyrola::device::utf::Utf16ToUtf8(text);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    std::fputs(line.c_str(), stderr);
}
