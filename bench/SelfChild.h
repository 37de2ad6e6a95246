#pragma once
// This benchmark program run again as a child, for what must be measured in a fresh process:
// the child gets the parent's environment with `variables` set (and PLENVIO_HOME, when given,
// pointing at `home`), its standard error goes to /dev/null, and what it prints on standard
// output comes back. The benchmark's main() sees the variables and runs the child's side.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

// What the child printed, or nothing when it could not start or did not exit with 0.
inline std::optional<std::string> runSelf(const std::vector<std::pair<std::string, std::string>>& variables,
                                          const std::filesystem::path& home = {}) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::pair<std::string, std::string>> set = variables;
    if (!home.empty()) set.emplace_back("PLENVIO_HOME", home.string());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : set) replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : set) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = exe;
    char* argv[] = {arg0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char chunk[256];
    for (ssize_t got; spawned == 0 && (got = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace bench
