/*
 * Feeds argument lists to the command line parser and compares the action, device options, error
 * line and usage text with literals, so a changed default, bound or wording must be changed here
 * as well. The action tells which part of a result counts: the options after Run, the error line
 * after Error. Where the options depend on a successful parse, several tests assert Run first and
 * print the error, so a refused argument shows its reason instead of a row of wrong values. No
 * device is started.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace gyrola::device {
namespace {

using Action = CommandLine::Action;

// Takes the vector by value so that a test can pass a braced list. The views point at string
// literals, which outlive the call and its result.
CommandLine Parse(std::vector<std::string_view> args) {
    return ParseCommandLine(args);
}

TEST(OptionsTest, DefaultsAreADesktopDeviceOfTheHandheldsSize) {
    const CommandLine c = Parse({});
    EXPECT_EQ(c.action, Action::Run);
    EXPECT_EQ(c.options.width, 240);
    EXPECT_EQ(c.options.height, 320);
    // Zero lies outside the 1 to 16 that --scale accepts, so it can only mean that no scale was
    // given.
    EXPECT_EQ(c.options.scale, 0);
    EXPECT_FALSE(c.options.headless);
    EXPECT_TRUE(c.options.displayPowerEscape);
    EXPECT_TRUE(c.options.storage.empty());
    EXPECT_TRUE(c.options.configDir.empty());
    EXPECT_TRUE(c.options.singleInstance);
    EXPECT_TRUE(c.options.mediaControl);
}

TEST(OptionsTest, EveryOptionFillsTheDeviceOptions) {
    // Mixes both spellings, a value as the next argument and a value after '=', since either must
    // fill the same field.
    const CommandLine c =
        Parse({"--storage", "/music", "--config-dir=/cfg", "--scale", "3", "--screen", "480x640",
               "--no-display-power", "--no-mpris", "--no-resume", "--wheel-device",
               "/dev/input/event1", "--wheel-device=/dev/input/event2", "--headless"});
    ASSERT_EQ(c.action, Action::Run) << c.error;
    EXPECT_EQ(c.options.storage, "/music");
    EXPECT_EQ(c.options.configDir, "/cfg");
    EXPECT_EQ(c.options.scale, 3);
    EXPECT_EQ(c.options.width, 480);
    EXPECT_EQ(c.options.height, 640);
    EXPECT_FALSE(c.options.displayPowerEscape);
    EXPECT_FALSE(c.options.mediaControl);
    EXPECT_FALSE(c.options.resume);
    // A repeated --wheel-device adds to the list in the order given; the second does not replace
    // the first.
    EXPECT_EQ(c.options.wheelDevices,
              (std::vector<std::filesystem::path>{"/dev/input/event1", "/dev/input/event2"}));
    EXPECT_TRUE(c.options.headless);
    EXPECT_FALSE(c.options.singleInstance);  // a headless device never meets the desktop's
}

TEST(OptionsTest, HeadlessOutputsImplyHeadless) {
    for (std::string_view option : {"--script", "--screenshot", "--audio-out"}) {
        SCOPED_TRACE(option);
        // Each option stands alone here, without --headless, so the flag can only come from the
        // option itself.
        const CommandLine c = Parse({option, "out"});
        ASSERT_EQ(c.action, Action::Run) << c.error;
        EXPECT_TRUE(c.options.headless);
    }
    const CommandLine c =
        Parse({"--script=s.txt", "--screenshot", "a.png", "--audio-out", "a.wav"});
    EXPECT_EQ(c.options.script, "s.txt");
    EXPECT_EQ(c.options.screenshot, "a.png");
    EXPECT_EQ(c.options.audioOut, "a.wav");
}

TEST(OptionsTest, HelpAndVersionWinOverWhatFollows) {
    EXPECT_EQ(Parse({"--help"}).action, Action::Help);
    // Parsing stops at --version: the valid option before it does no harm and the unknown one
    // after it is never reported. In the next line the unknown option comes first, so the error
    // wins over --help.
    EXPECT_EQ(Parse({"--headless", "--version", "--bogus"}).action, Action::Version);
    EXPECT_EQ(Parse({"--bogus", "--help"}).action, Action::Error);
    EXPECT_EQ(VersionLine(), "gyrola 1.5.0");
    const std::string usage = Usage();
    for (const char* option :
         {"--storage", "--config-dir", "--scale", "--screen", "--headless", "--script",
          "--screenshot", "--audio-out", "--no-display-power", "--no-mpris", "--no-resume",
          "--wheel-device", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // The keys of the window, each with the button it stands for.
    for (const char* key :
         {"Enter                the centre button (choose), as is keypad Enter",
          "Left                 MENU (back), as are Escape and Backspace",
          "Right                PLAY/PAUSE, as is Space", "Up, Down             one step",
          "mouse wheel          one step", "media keys           play/pause, stop, next"}) {
        // The runs of spaces are part of the match, so realigning the key column of the usage text
        // means changing these strings too.
        EXPECT_NE(usage.find(key), std::string::npos) << key;
    }
}

TEST(OptionsTest, BadArgumentsGiveOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // An unknown option is named without its value, so --bogus=1 gives '--bogus', while a single
    // dash, a bare word and a lone '--' count as unexpected arguments. A following word that
    // starts with two dashes is not taken as a value, so --script before --headless lacks one; -2
    // has a single dash, is taken, and then fails the range.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-h"}, "unexpected argument '-h'"},
        {{"music"}, "unexpected argument 'music'"},
        {{"--"}, "unexpected argument '--'"},
        {{"--storage"}, "--storage needs a value"},
        {{"--wheel-device"}, "--wheel-device needs a value"},
        {{"--storage="}, "--storage needs a value"},
        {{"--script", "--headless"}, "--script needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--scale", "0"}, "--scale: expected a whole number from 1 to 16, got '0'"},
        {{"--scale", "-2"}, "--scale: expected a whole number from 1 to 16, got '-2'"},
        {{"--scale", "2.5"}, "--scale: expected a whole number from 1 to 16, got '2.5'"},
        {{"--scale", "17"}, "--scale: expected a whole number from 1 to 16, got '17'"},
        {{"--screen", "240"}, "--screen: expected WIDTHxHEIGHT, each from 64 to 4096, got '240'"},
        {{"--screen", "63x320"},
         "--screen: expected WIDTHxHEIGHT, each from 64 to 4096, got '63x320'"},
        {{"--screen", "240x4097"},
         "--screen: expected WIDTHxHEIGHT, each from 64 to 4096, got '240x4097'"},
        {{"--screen", "240x320x2"},
         "--screen: expected WIDTHxHEIGHT, each from 64 to 4096, got '240x320x2'"},
        {{"--screen", "x320"}, "--screen: expected WIDTHxHEIGHT, each from 64 to 4096, got 'x320'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const CommandLine result = ParseCommandLine(c.args);
        EXPECT_EQ(result.action, Action::Error);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(OptionsTest, TheScreenBoundsAreInclusive) {
    // Together with 63 and 4097, refused in the cases above, these sizes pin both edges of the
    // range.
    const CommandLine small = Parse({"--screen", "64x64"});
    EXPECT_EQ(small.action, Action::Run);
    const CommandLine big = Parse({"--screen=4096x4096"});
    EXPECT_EQ(big.options.width, 4096);
    EXPECT_EQ(big.options.height, 4096);
}

TEST(OptionsTest, FullScreenIsAFlagWithItsKey) {
    EXPECT_FALSE(Parse({}).options.fullscreen);
    // As a flag, --fullscreen must leave the next argument alone, so --scale still gets its 2.
    const CommandLine c = Parse({"--fullscreen", "--scale", "2"});
    ASSERT_EQ(c.action, Action::Run) << c.error;
    EXPECT_TRUE(c.options.fullscreen);
    EXPECT_EQ(c.options.scale, 2) << "the window's zoom, for when F11 leaves full screen";
    EXPECT_EQ(Parse({"--fullscreen=yes"}).error, "--fullscreen takes no value");
    const std::string usage = Usage();
    // The space after the name makes the search match the whole option name, not the start of a
    // longer one.
    EXPECT_NE(usage.find("--fullscreen "), std::string::npos);
    EXPECT_NE(usage.find("F11                  full screen"), std::string::npos);
}

}  // namespace
}  // namespace gyrola::device
