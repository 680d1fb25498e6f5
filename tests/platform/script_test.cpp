/*
 * Checks how script text becomes a list of steps, both from a string through ParseScript and from
 * a file through ScriptReader, which adds the steps of one line per call. Flatten reduces each
 * step to its line number and a short text, so that a whole script compares with a plain list.
 * Refusals arrive as ScriptError, and most tests compare the full message: it starts with "script"
 * for a string and with the path for a file.
 */
#include "host/headless/script.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "win/user.h"

#include <fstream>

namespace gyrola::device {
namespace {

// One step of a parsed script, flattened so that tests can compare whole scripts.
struct Flat {
    int line;
    std::string what;
    bool operator==(const Flat&) const = default;
};

// Tries the alternatives of the action in turn and takes what is left over for a close, so a new
// kind of action needs its own branch here or it would read as "close". In the same way a pen
// message that is neither down nor up reads as "move".
std::string Describe(const ScriptAction& action) {
    if (auto* w = std::get_if<ScriptWait>(&action)) return "wait " + std::to_string(w->ms);
    if (auto* p = std::get_if<ScriptPen>(&action)) {
        const char* name = p->message == WM_LBUTTONDOWN ? "down"
                           : p->message == WM_LBUTTONUP ? "up"
                                                        : "move";
        return std::string(name) + " " + std::to_string(p->x) + " " + std::to_string(p->y);
    }
    if (auto* k = std::get_if<ScriptKey>(&action)) return "key " + std::to_string(k->vk);
    if (auto* s = std::get_if<ScriptScreenshot>(&action)) return "screenshot " + s->file.string();
    return "close";
}

std::vector<Flat> Flatten(const Script& script) {
    std::vector<Flat> out;
    for (const auto& step : script) out.push_back({step.line, Describe(step.action)});
    return out;
}

// GoogleTest finds this through the namespace of Flat and prints readable steps when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Flat& f) {
    return os << f.line << ":" << f.what;
}

TEST(ScriptTest, ParsesEveryCommandWithItsLine) {
    // A relative screenshot name is resolved against the current directory, an absolute one is
    // kept.
    const auto cwd = std::filesystem::current_path();
    const Script script = ParseScript(
        "# a comment line\n"
        "\n"
        "wait 1500   # trailing comment\n"
        "down 0 0\n"
        "\tmove 120 220\r\n"
        "up 239 319\n"
        "tap 10 20\n"
        "key RETURN\n"
        "key left\n"
        "key 0x41\n"
        "key 13\n"
        "screenshot shots/face one.png\n"
        "screenshot /tmp/abs.png\n"
        "close",
        240, 320);
    const std::vector<Flat> expected = {
        {3, "wait 1500"},
        {4, "down 0 0"},
        {5, "move 120 220"},
        {6, "up 239 319"},
        {7, "down 10 20"},
        {7, "up 10 20"},
        {8, "key 13"},
        {9, "key 37"},
        {10, "key 65"},
        {11, "key 13"},
        {12, "screenshot " + (cwd / "shots/face one.png").string()},
        {13, "screenshot /tmp/abs.png"},
        {14, "close"},
    };
    EXPECT_EQ(Flatten(script), expected);
}

TEST(ScriptTest, EmptyAndCommentOnlyScriptsHaveNoSteps) {
    EXPECT_TRUE(ParseScript("", 240, 320).empty());
    EXPECT_TRUE(ParseScript("# nothing\n\n   \n# at all\n", 240, 320).empty());
}

TEST(ScriptTest, BadLinesNameTheirLineAndReason) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Commands are matched by case, unlike key names. Hex is taken for keys but not for
    // coordinates, and a key must lie above 0 and below 0x100. A negative coordinate is read as a
    // number and then refused by range, while a negative wait is already a bad number.
    const Case cases[] = {
        {"jump 1 2", "script:1: unknown command 'jump'"},
        {"WAIT 10", "script:1: unknown command 'WAIT'"},
        {"wait 10\n\n# ok\nwait", "script:4: wait takes 1 argument, got 0"},
        {"wait 10 20", "script:1: wait takes 1 argument, got 2"},
        {"wait -5", "script:1: bad number of milliseconds '-5'"},
        {"wait 1.5", "script:1: bad number of milliseconds '1.5'"},
        {"wait 99999999999", "script:1: bad number of milliseconds '99999999999'"},
        {"tap 10", "script:1: tap takes 2 arguments, got 1"},
        {"down 1 2 3", "script:1: down takes 2 arguments, got 3"},
        {"move x 2", "script:1: bad x coordinate 'x'"},
        {"up 2 0x10", "script:1: bad y coordinate '0x10'"},
        {"tap 240 10", "script:1: x 240 is outside the screen (0..239)"},
        {"tap 10 320", "script:1: y 320 is outside the screen (0..319)"},
        {"down -1 10", "script:1: x -1 is outside the screen (0..239)"},
        {"key", "script:1: key takes 1 argument, got 0"},
        {"key ENTER", "script:1: unknown key 'ENTER'"},
        {"key 0x100", "script:1: unknown key '0x100'"},
        {"key 0", "script:1: unknown key '0'"},
        {"key 0xZZ", "script:1: unknown key '0xZZ'"},
        {"screenshot", "script:1: screenshot needs a file name"},
        {"screenshot   # only a comment", "script:1: screenshot needs a file name"},
        {"close now", "script:1: close takes 0 arguments, got 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseScript(c.text, 240, 320);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            // The message is a std::string, so this compares the text and not two pointers.
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(ScriptTest, CoordinatesFollowTheScreenSize) {
    // The last pixel of a 480x640 screen is still inside; the two steps are the tap's down and up.
    EXPECT_EQ(ParseScript("tap 479 639", 480, 640).size(), 2u);
    EXPECT_THROW(ParseScript("tap 239 320", 240, 320), ScriptError);
}

// Every step of a file, read one line at a time.
Script ReadAll(ScriptReader& reader) {
    Script steps;
    // Next does the work: it appends the steps of a line and returns false at the end of the file.
    while (reader.Next(steps)) {
    }
    return steps;
}

TEST(ScriptTest, ReadsAFileLineByLineAndRefusesOneThatCannotBeRead) {
    test::TempDir dir;
    const auto file = dir.path() / "run.script";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // reader opens it.
    std::ofstream(file) << "# start\n\nwait 10\ntap 1 2\nkey UP";
    ScriptReader reader(file, 240, 320);
    Script steps;
    ASSERT_TRUE(reader.Next(steps));
    EXPECT_EQ(Flatten(steps), (std::vector<Flat>{{3, "wait 10"}}));
    ASSERT_TRUE(reader.Next(steps));
    EXPECT_EQ(steps.size(), 3u) << "both halves of the tap come with their line";
    ASSERT_TRUE(reader.Next(steps));
    // The last line counts though no newline ends it.
    EXPECT_EQ(Flatten(steps).back(), (Flat{5, "key 38"}));
    EXPECT_FALSE(reader.Next(steps));
    EXPECT_FALSE(reader.Next(steps));

    for (const auto& bad : {dir.path() / "missing.script", dir.path()}) {
        try {
            ScriptReader missing(bad, 240, 320);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), 0);
            // A search limited to position 0 asks whether the message starts with this text; what
            // follows is left open.
            EXPECT_EQ(std::string(e.what()).rfind("cannot read " + bad.string(), 0), 0u)
                << e.what();
        }
    }
}

TEST(ScriptTest, ABadLineNamesTheFileAndComesOnlyWhenItIsReached) {
    test::TempDir dir;
    const auto file = dir.path() / "run.script";
    std::ofstream(file) << "wait 10\nhop\n";
    ScriptReader reader(file, 240, 320);
    Script steps;
    EXPECT_TRUE(reader.Next(steps));
    try {
        reader.Next(steps);
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.what(), file.string() + ":2: unknown command 'hop'");
    }
}

// A script of any length takes the memory of one line: a line past the limit is refused as
// soon as the limit is reached, whatever follows (an endless device, say).
TEST(ScriptTest, ALineLongerThanTheLimitIsRefused) {
    test::TempDir dir;
    const auto file = dir.path() / "long.script";
    const std::string longest = "#" + std::string(kMaxScriptLine - 1, 'x');
    std::ofstream(file) << "wait 1\n" << longest << "\n" << longest << "x\nwait 2\n";
    ScriptReader reader(file, 240, 320);
    Script steps;
    EXPECT_TRUE(reader.Next(steps));
    try {
        reader.Next(steps);
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.what(), file.string() + ":3: line too long");
    }

    // This device gives neither a newline nor an end, so only the limit can stop the read.
    ScriptReader zeros("/dev/zero", 240, 320);
    EXPECT_THROW(ReadAll(zeros), ScriptError);
}

TEST(ScriptTest, QuotedInputIsShortAndPrintable) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Control characters come out as \x and two capital hex digits, and a quote is cut after at
    // most 40 bytes of input with "..." added. In the third text "bc" is a literal of its own,
    // because \xA9 would otherwise take both letters as further hex digits.
    const Case cases[] = {
        {"jump\x01\x1b[2J", "script:1: unknown command 'jump\\x01\\x1B[2J'"},
        {std::string(100, 'z'), "script:1: unknown command '" + std::string(40, 'z') + "...'"},
        // Cut before a character, not inside it: "é" is two bytes, at 39 and 40.
        {std::string(39, 'a') + "\xC3\xA9"
                                "bc",
         "script:1: unknown command '" + std::string(39, 'a') + "...'"},
        {"key " + std::string(5000, '9'),
         "script:1: unknown key '" + std::string(40, '9') + "...'"},
        {"wait \x7f", "script:1: bad number of milliseconds '\\x7F'"},
    };
    for (const auto& c : cases) {
        // Traces the message, which is printable where the text may not be.
        SCOPED_TRACE(c.message);
        try {
            ParseScript(c.text, 240, 320);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace gyrola::device
