// A program a test starts and ends: its output kept in files, and the programs it started
// ended with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gyrola::test {

/// A program started by a test, with its output kept in files.
class Process {
  public:
    Process(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& outputDir);
    ~Process();  // kills the program if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    /// The exit status once it ends within `timeout`; nothing while it runs (or on a signal,
    /// -1).
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    std::string out() const;
    std::string err() const;

  private:
    pid_t pid_ = -1;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

}  // namespace gyrola::test
