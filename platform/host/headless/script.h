// Input scripts of the headless host: one command a line, read one line at a time as the run
// goes, so that a script of any length takes the memory of one line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win/types.h"

namespace gyrola::device {

struct ScriptWait {
    std::uint32_t ms;  // device time to run before the next line
};
struct ScriptPen {
    UINT message;  // WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP
    int x;
    int y;
};
struct ScriptKey {
    UINT vk;  // virtual-key code
};
struct ScriptScreenshot {
    std::filesystem::path file;  // absolute: relative names were resolved when parsed
};
struct ScriptClose {};

using ScriptAction = std::variant<ScriptWait, ScriptPen, ScriptKey, ScriptScreenshot, ScriptClose>;

struct ScriptStep {
    int line;  // 1-based line of the script it came from
    ScriptAction action;
};

// `tap X Y` becomes two pen steps, down then up, each an input of its own.
using Script = std::vector<ScriptStep>;

/// A script that cannot run; what() is the one line to show ("FILE:LINE: reason", or
/// "script:LINE: reason" for a script given as text).
class ScriptError : public std::runtime_error {
  public:
    ScriptError(const std::string& source, int line, const std::string& reason);
    /// The file itself could not be read (line 0).
    explicit ScriptError(const std::string& message);
    int line() const { return line_; }

  private:
    int line_;
};

/// Parses a whole script for a screen of `width` x `height` device pixels. Throws ScriptError
/// at the first bad line: an unknown command, a wrong number of arguments, a bad number or
/// key, or a point outside the screen.
Script ParseScript(std::string_view text, int width, int height);

/// The longest line a script may have, in bytes.
constexpr std::size_t kMaxScriptLine = 4096;

/// A script file read one line at a time.
class ScriptReader {
  public:
    /// Opens `file` for a screen of `width` x `height`; throws ScriptError when it cannot be
    /// read.
    ScriptReader(const std::filesystem::path& file, int width, int height);

    /// Appends the steps of the next line that has any; false at the end of the file. Throws
    /// ScriptError at a line that is bad, longer than kMaxScriptLine, or cannot be read.
    bool Next(Script& steps);

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string source_;  // the file's name as error lines show it
    int line_ = 0;        // lines read so far
    int width_;
    int height_;
};

}  // namespace gyrola::device
