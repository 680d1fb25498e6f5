/*
 * Starts child programs with posix_spawnp and builds the environment lists they run with.
 * Environment puts the caller's settings before the inherited ones, and its result can be passed
 * on to Spawn. Spawn does not wait for the child, so the caller has to reap the process id it
 * returns.
 */
#include "support/spawn.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace gyrola::test {

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = extra;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        // The name keeps its '=', so an extra FOO=1 replaces an inherited FOO=2 but leaves
        // FOOBAR=2 alone.
        const std::string name = var.substr(0, var.find('=') + 1);
        bool given = false;
        for (const auto& set : extra) given = given || set.starts_with(name);
        if (!given) env.push_back(var);
    }
    return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& out, const std::filesystem::path& err, bool ownGroup) {
    // argv and envp point into these copies, which must stay unchanged until the spawn call.
    std::vector<std::string> argStore(args), envStore(env);
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err == out) {
        // Sharing one open file keeps one write position, so the two streams do not overwrite each
        // other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (argv[0] == nullptr ||
        posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace gyrola::test
