// Outside input shown in error lines: cut to a short prefix and with control bytes escaped,
// so that a huge or hostile argument or script line still makes one short line on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace gyrola::device {

/// The most bytes of quoted input an error line shows.
constexpr std::size_t kQuotedBytes = 40;

/// `text` with control bytes and DEL written as \xNN (and a backslash as \\).
std::string Printable(std::string_view text);

/// `text` in single quotes, printable, cut to kQuotedBytes at a character boundary with
/// "..." after the cut.
std::string Quoted(std::string_view text);

}  // namespace gyrola::device
