#include "kernel/debug_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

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
