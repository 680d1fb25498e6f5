// Starting programs from tests and benchmarks: their arguments, environment and output files.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gyrola::test {

/// `extra` ("NAME=value") followed by the rest of this process's own environment.
std::vector<std::string> Environment(const std::vector<std::string>& extra = {});

/// Starts `args` (the program found on PATH unless it names a path) with exactly `env`; its
/// standard output goes to `out` and its standard error to `err` (the same file may be given
/// for both). With `ownGroup` it leads a process group of its own, so that killing the group
/// ends what it started too. Returns its process id, or -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& out = "/dev/null",
            const std::filesystem::path& err = "/dev/null", bool ownGroup = false);

}  // namespace gyrola::test
