#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "support/wav_reader.h"

extern char** environ;

namespace gyrola::test {
namespace {

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the player in its own folders: storage, settings and the one-instance socket are the
// test's, so runs in parallel never meet. `display` false takes every display away.
class E2eTest : public ::testing::Test {
  protected:
    Outcome Run(std::vector<std::string> args, bool display = false) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view var(*e);
            if (var.starts_with("XDG_RUNTIME_DIR=") || var.starts_with("XDG_CONFIG_HOME=") ||
                var.starts_with("HOME=") ||
                (!display && (var.starts_with("DISPLAY=") || var.starts_with("WAYLAND_DISPLAY=") ||
                              var.starts_with("SDL_VIDEODRIVER=")))) {
                continue;
            }
            env.emplace_back(var);
        }
        env.push_back("XDG_RUNTIME_DIR=" + (dir.path() / "run").string());
        env.push_back("XDG_CONFIG_HOME=" + (dir.path() / "config").string());
        env.push_back("HOME=" + dir.path().string());
        std::filesystem::create_directories(dir.path() / "run");
        std::filesystem::create_directories(dir.path() / "music");

        args.insert(args.begin(),
                    {GYROLA_EXECUTABLE, "--storage", (dir.path() / "music").string()});
        const auto out = dir.path() / "stdout";
        const auto err = dir.path() / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        Outcome outcome;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return outcome;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        outcome.out = ReadFile(out);
        outcome.err = ReadFile(err);
        return outcome;
    }

    std::filesystem::path Script(const std::string& text) {
        const auto file = dir.path() / "run.script";
        std::ofstream(file) << text;
        return file;
    }

    TempDir dir;
};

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
