// Runs the gyrola executable in the test's own folders, for the end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/read_file.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

extern char** environ;

namespace gyrola::test {

struct Outcome {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the player in its own folders: storage, settings and the one-instance socket are the
// test's, so runs in parallel never meet. `display` false takes every display away.
class E2eTest : public ::testing::Test {
  protected:
    /// `fileLimitKb`, when set, limits the size of every file the run writes (as a full disk
    /// would; -1 for no room at all), with the signal for it ignored so that writes fail.
    Outcome Run(std::vector<std::string> args, bool display = false, int fileLimitKb = 0) {
        std::filesystem::create_directories(dir.path() / "music");
        if (std::find(args.begin(), args.end(), "--storage") == args.end()) {
            args.insert(args.begin(), {"--storage", (dir.path() / "music").string()});
        }
        return RunProgram(GYROLA_EXECUTABLE, std::move(args), display, fileLimitKb);
    }

    // Runs `program` with exactly `args`, in the test's home, config and runtime folders.
    Outcome RunProgram(const std::string& program, std::vector<std::string> args,
                       bool display = false, int fileLimitKb = 0) {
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
        // A session's runtime folder is its user's and closed to others.
        std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);

        args.insert(args.begin(), program);
        if (fileLimitKb != 0) {
            // ulimit -f counts blocks of 1024 bytes.
            args.insert(args.begin(),
                        {"/bin/sh", "-c",
                         "trap '' XFSZ; ulimit -f " + std::to_string(std::max(fileLimitKb, 0)) +
                             "; exec \"$0\" \"$@\""});
        }
        const auto out = dir.path() / "stdout";
        const auto err = dir.path() / "stderr";
        Outcome outcome;
        const pid_t pid = Spawn(args, env, out, err);
        if (pid < 0) {
            ADD_FAILURE() << "cannot start " << args[0];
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

}  // namespace gyrola::test
