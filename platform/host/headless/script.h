// Input scripts of the headless host: one command a line, read and checked whole before the
// device runs, so that a bad line stops the run before anything has happened.
#pragma once

#include <cstdint>
#include <filesystem>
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

/// A script that cannot run; what() is the one line to show ("script:LINE: reason").
class ScriptError : public std::runtime_error {
  public:
    ScriptError(int line, const std::string& reason);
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

/// Reads and parses a script file. Throws ScriptError when it cannot be read or is bad.
Script LoadScript(const std::filesystem::path& file, int width, int height);

}  // namespace gyrola::device
