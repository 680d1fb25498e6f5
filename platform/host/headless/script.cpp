/*
 * Turns script text into steps, from a whole string or from a file line by line. Both ways cut the
 * input at newlines and hand each line, with its number and the screen size, to a temporary
 * LineParser, which splits it into words, checks them and appends steps to the caller's Script.
 * The words are views into the caller's text, while steps hold their own values. A bad line ends
 * the parse with a ScriptError.
 */
#include "host/headless/script.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <sstream>

#include "host/quote.h"
#include "win/user.h"

namespace gyrola::device {

namespace {

// Carriage return counts as a blank, so lines ending in CRLF parse like those ending in LF.
constexpr std::string_view kSpace = " \t\r";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// The line without its comment, split at runs of blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (true) {
        const auto start = line.find_first_not_of(kSpace, pos);
        if (start == std::string_view::npos) break;
        // The last word may have no blank after it: min then turns npos into the line's size, and
        // the next search finds nothing and ends the loop.
        const auto end = std::min(line.find_first_of(kSpace, start), line.size());
        words.push_back(line.substr(start, end - start));
        pos = end;
    }
    return words;
}

// Takes the whole word or nothing: from_chars stops at the first character that is no digit, so
// "12ms" fails the end test, and a value too big for T sets ec.
template <typename T>
std::optional<T> Number(std::string_view word, int base = 10) {
    T value{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A key name or a code, 0x41 or 65; codes run from 1 to 254 as virtual keys do.
std::optional<UINT> KeyCode(std::string_view word) {
    static constexpr std::pair<std::string_view, UINT> kNames[] = {
        {"RETURN", VK_RETURN}, {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT},
        {"UP", VK_UP},         {"DOWN", VK_DOWN},
    };
    for (const auto& [name, vk] : kNames) {
        if (EqualsIgnoringCase(word, name)) return vk;
    }
    std::optional<unsigned> code;
    // 0x41 is read as 41 in base 16, giving 65. A bare "0x" is too short for this branch and fails
    // as decimal, where reading stops at the x.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        code = Number<unsigned>(word.substr(2), 16);
    } else {
        code = Number<unsigned>(word);
    }
    if (!code || *code < 1 || *code > 254) return std::nullopt;
    return *code;
}

class LineParser {
  public:
    LineParser(const std::string& source, int line, int width, int height)
        : source_(source), line_(line), width_(width), height_(height) {}

    // Appends the steps of one line (none for a blank or comment line).
    void Parse(std::string_view text, Script& script) const {
        // The cut at # comes first, so a # in a screenshot's file name ends the name there.
        const auto body = Trim(text.substr(0, text.find('#')));
        const auto words = Words(body);
        if (words.empty()) return;
        const std::string_view command = words[0];
        const auto args = std::span(words).subspan(1);
        if (command == "wait") {
            Arity(command, args, 1);
            const auto ms = Number<std::uint32_t>(args[0]);
            if (!ms) Fail("bad number of milliseconds " + Quoted(args[0]));
            Add(script, ScriptWait{*ms});
        } else if (command == "down" || command == "move" || command == "up" || command == "tap") {
            Arity(command, args, 2);
            // Both coordinates are checked before the first Add, so a bad tap leaves no lone
            // pen-down step behind.
            const int x = Coordinate(args[0], width_, "x");
            const int y = Coordinate(args[1], height_, "y");
            if (command == "down" || command == "tap") Add(script, ScriptPen{WM_LBUTTONDOWN, x, y});
            if (command == "move") Add(script, ScriptPen{WM_MOUSEMOVE, x, y});
            if (command == "up" || command == "tap") Add(script, ScriptPen{WM_LBUTTONUP, x, y});
        } else if (command == "key") {
            Arity(command, args, 1);
            const auto vk = KeyCode(args[0]);
            if (!vk) Fail("unknown key " + Quoted(args[0]));
            Add(script, ScriptKey{*vk});
        } else if (command == "screenshot") {
            // The file is the rest of the line, so that a name may hold blanks.
            const auto file = Trim(body.substr(command.size()));
            if (file.empty()) Fail("screenshot needs a file name");
            Add(script, ScriptScreenshot{std::filesystem::absolute(std::string(file))});
        } else if (command == "close") {
            Arity(command, args, 0);
            Add(script, ScriptClose{});
        } else {
            Fail("unknown command " + Quoted(command));
        }
    }

  private:
    // Never returns, so callers can dereference an optional right after checking it.
    [[noreturn]] void Fail(const std::string& reason) const {
        throw ScriptError(source_, line_, reason);
    }

    // Must run before a command indexes args, which may hold fewer words than it needs.
    void Arity(std::string_view command, std::span<const std::string_view> args,
               size_t expected) const {
        if (args.size() == expected) return;
        std::ostringstream reason;
        reason << command << " takes " << expected << (expected == 1 ? " argument" : " arguments")
               << ", got " << args.size();
        Fail(reason.str());
    }

    int Coordinate(std::string_view word, int limit, const char* axis) const {
        const auto value = Number<int>(word);
        if (!value) Fail(std::string("bad ") + axis + " coordinate " + Quoted(word));
        // The limit is exclusive: on a screen 240 wide, x runs from 0 to 239. Negative numbers
        // parse as int and are turned down here.
        if (*value < 0 || *value >= limit) {
            Fail(std::string(axis) + " " + std::to_string(*value) + " is outside the screen (0.." +
                 std::to_string(limit - 1) + ")");
        }
        return *value;
    }

    void Add(Script& script, ScriptAction action) const {
        script.push_back({line_, std::move(action)});
    }

    const std::string& source_;
    int line_;
    int width_;
    int height_;
};

}  // namespace

ScriptError::ScriptError(const std::string& source, int line, const std::string& reason)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + reason), line_(line) {}

ScriptError::ScriptError(const std::string& message) : std::runtime_error(message), line_(0) {}

Script ParseScript(std::string_view text, int width, int height) {
    const std::string source = "script";
    Script script;
    int line = 1;
    for (size_t start = 0; start <= text.size(); ++line) {
        // Without the min, a last line with no newline would make end npos, and end + 1 would wrap
        // to 0 and start over. For "a\nb", start goes 0, 2, 4 and the loop ends.
        const size_t end = std::min(text.find('\n', start), text.size());
        LineParser(source, line, width, height).Parse(text.substr(start, end - start), script);
        start = end + 1;
    }
    return script;
}

ScriptReader::ScriptReader(const std::filesystem::path& file, int width, int height)
    : source_(Printable(file.string())), width_(width), height_(height) {
    const std::string cannot = "cannot read " + source_;
    std::error_code ec;
    // Opening a folder for reading can succeed on POSIX systems and fail only at the first read,
    // so it is ruled out here. A missing file passes this test and is reported from errno below.
    if (std::filesystem::is_directory(file, ec)) throw ScriptError(cannot + ": it is a folder");
    file_.reset(std::fopen(file.c_str(), "rb"));
    if (!file_) throw ScriptError(cannot + ": " + std::strerror(errno));
}

bool ScriptReader::Next(Script& steps) {
    const size_t before = steps.size();
    std::string text;
    text.reserve(kMaxScriptLine);
    while (steps.size() == before) {
        text.clear();
        ++line_;
        int c = 0;
        while ((c = std::getc(file_.get())) != EOF && c != '\n') {
            // Tested before the append, so a line of exactly kMaxScriptLine bytes passes and one
            // more byte throws.
            if (text.size() == kMaxScriptLine) throw ScriptError(source_, line_, "line too long");
            text.push_back(static_cast<char>(c));
        }
        // getc returns EOF for a failed read too; without this test first, an error would pass for
        // the end of the script.
        if (std::ferror(file_.get())) {
            throw ScriptError(source_, line_, std::string("cannot read: ") + std::strerror(errno));
        }
        // A last line without a newline still gets parsed, as its text is not empty; the call
        // after it returns false.
        if (c == EOF && text.empty()) return false;
        LineParser(source_, line_, width_, height_).Parse(text, steps);
    }
    return true;
}

}  // namespace gyrola::device
