/*
 * Turns samples into an encoded file by way of a temporary WAV and a child process. Each encode
 * fills in a command template, runs it and waits for it to end, so the output is complete once the
 * call returns. The MP3 route only builds lame's command and hands it to the general one.
 */
#include "tools/audio/encoder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace gyrola::fixtures {

void RunTool(std::vector<std::string> command, const std::string& package) {
    std::vector<char*> argv;
    // The pointers refer into the strings of command, which must stay unchanged until the spawn;
    // the array ends in a null pointer, as exec requires.
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, command.at(0).c_str(), nullptr, nullptr, argv.data(), environ);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    if (spawned != 0) {
        throw std::runtime_error("cannot run " + command[0] + " (install Debian's " + package +
                                 " package)");
    }
    // Death by a signal counts as failure too, not just a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const auto& a : command) line += (line.empty() ? "" : " ") + a;
        throw std::runtime_error("failed: " + line);
    }
}

void EncodeWith(const Pcm& pcm, const std::filesystem::path& out, std::vector<std::string> command,
                const std::string& package) {
    const std::filesystem::path wav = out.string() + ".source.wav";
    WriteWav(wav, pcm);
    for (auto& a : command) {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{in}", wav},
                                          std::pair<std::string, std::string>{"{out}", out}}) {
            // Marks are replaced inside separate arguments, so a path with spaces remains one
            // argument.
            for (auto at = a.find(mark); at != std::string::npos; at = a.find(mark)) {
                a.replace(at, mark.size(), value);
            }
        }
    }
    try {
        RunTool(std::move(command), package);
    } catch (...) {
        // The non-throwing remove keeps a cleanup error from replacing the one being rethrown.
        std::error_code ignored;
        std::filesystem::remove(wav, ignored);
        throw;
    }
    std::error_code ignored;
    std::filesystem::remove(wav, ignored);
}

void EncodeMp3(const Pcm& pcm, const std::filesystem::path& out,
               const std::vector<std::string>& lameArgs) {
    std::vector<std::string> command = {"lame", "--quiet", "--nohist"};
    command.insert(command.end(), lameArgs.begin(), lameArgs.end());
    command.push_back("{in}");
    command.push_back("{out}");
    EncodeWith(pcm, out, std::move(command), "lame");
}

}  // namespace gyrola::fixtures
