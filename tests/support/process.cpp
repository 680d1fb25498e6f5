#include "support/process.h"

#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "support/read_file.h"
#include "support/spawn.h"

namespace gyrola::test {

namespace {

using namespace std::chrono_literals;

int g_outputs = 0;  // numbers the output files of the programs run

}  // namespace

Process::Process(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::filesystem::path& outputDir) {
    const int n = ++g_outputs;
    out_ = outputDir / ("out." + std::to_string(n));
    err_ = outputDir / ("err." + std::to_string(n));
    // Each program leads a process group of its own, so that ending it ends what it started
    // (xvfb-run's X server) too.
    pid_ = Spawn(args, env, out_, err_, true);
}

Process::~Process() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::string Process::out() const {
    return ReadFile(out_);
}

std::string Process::err() const {
    return ReadFile(err_);
}

}  // namespace gyrola::test
