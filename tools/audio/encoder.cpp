/*
 * Runs lame as a child process on a temporary WAV file beside the output and waits for it to end.
 */
#include "tools/audio/encoder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace gyrola::fixtures {

void EncodeMp3(const Pcm& pcm, const std::filesystem::path& out,
               const std::vector<std::string>& lameArgs) {
    const std::filesystem::path wav = out.string() + ".source.wav";
    WriteWav(wav, pcm);

    std::vector<std::string> args = {"lame", "--quiet", "--nohist"};
    args.insert(args.end(), lameArgs.begin(), lameArgs.end());
    args.push_back(wav.string());
    args.push_back(out.string());
    // These point into `args`, which must not change until the spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    // The WAV file is removed before either throw, and trouble in removing it does not hide lame's
    // own result.
    std::error_code ignored;
    std::filesystem::remove(wav, ignored);
    if (spawned != 0) throw std::runtime_error("cannot run lame (install Debian's lame package)");
    // An end by signal counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("lame failed to encode " + out.string());
    }
}

}  // namespace gyrola::fixtures
