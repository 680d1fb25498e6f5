#include <algorithm>
#include <string>

#include "e2e_run.h"
#include "support/png_reader.h"
#include "support/wav_reader.h"

namespace gyrola::test {
namespace {

TEST_F(E2eTest, AHeadlessRunWritesTheScreenAsAPng) {
    const auto shot = dir.path() / "end.png";
    const auto mid = dir.path() / "mid.png";
    const Outcome o =
        Run({"--headless", "--script",
             Script("wait 1500\nscreenshot " + mid.string() + "\nkey DOWN\nwait 500\n"),
             "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    for (const auto& file : {mid, shot}) {
        const auto png = ReadPng(file);
        ASSERT_TRUE(png) << file;
        EXPECT_EQ(png->width, 240);
        EXPECT_EQ(png->height, 320);
        EXPECT_NE(std::count(png->pixels.begin(), png->pixels.end(), 0u),
                  static_cast<long>(png->pixels.size()))
            << "the face is drawn";
    }
}

TEST_F(E2eTest, TheScreenshotTakesTheScreensSize) {
    const auto shot = dir.path() / "big.png";
    const Outcome o = Run(
        {"--screen", "480x640", "--script", Script("wait 100\n"), "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto png = ReadPng(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 480);
    EXPECT_EQ(png->height, 640);
}

TEST_F(E2eTest, TheCloseButtonEndsTheRun) {
    const auto after = dir.path() / "after.png";
    const Outcome o =
        Run({"--script", Script("wait 200\nclose\nwait 100\nscreenshot " + after.string() + "\n")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(std::filesystem::exists(after)) << "the player quit, and the run with it";
}

TEST_F(E2eTest, AudioOutWritesAWavFile) {
    const auto wav = dir.path() / "out.wav";
    const Outcome o = Run({"--script", Script("wait 1000\n"), "--audio-out", wav.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto read = ReadWav(wav);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, 1);
    EXPECT_EQ(read->bits, 16);
    EXPECT_EQ(read->dataSize, read->samples.size() * 2);
}

TEST_F(E2eTest, ABadScriptLineStopsTheRunBeforeItStarts) {
    const auto shot = dir.path() / "never.png";
    const Outcome o =
        Run({"--script", Script("wait 10\n# fine\ntap 10 999\n"), "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind("script:3: ", 0), 0u) << o.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config" / "gyrola" / "registry.reg"));
}

TEST_F(E2eTest, CommandLineErrorsAndInformation) {
    const Outcome unknown = Run({"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos) << unknown.err;
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;

    const Outcome badScale = Run({"--scale", "zero"});
    EXPECT_EQ(badScale.status, 2);
    EXPECT_NE(badScale.err.find("--scale"), std::string::npos) << badScale.err;

    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "gyrola 1.5.0\n");
}

TEST_F(E2eTest, OutputsThatCannotBeWrittenFailTheRun) {
    const auto shot = dir.path() / "missing" / "end.png";
    const Outcome o = Run({"--script", Script("wait 10\n"), "--screenshot", shot.string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(shot.string()), std::string::npos) << o.err;
}

TEST_F(E2eTest, WithoutADisplayTheDesktopRunSaysSo) {
    const Outcome o = Run({});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind("gyrola: no display: run with --headless", 0), 0u) << o.err;
}

}  // namespace
}  // namespace gyrola::test
