/*
 * Runs other programs through posix_spawn: runProgram starts the child with spawnProgram, then
 * reaps it and turns its end into one number, while a direct caller of spawnProgram must wait for
 * the pid itself.
 */
#include "tests/common/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace plenvio_test {

pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv, const std::filesystem::path& errorFile) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so `all` must be complete here and stay
    // unchanged until the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    // Entries of extraEnv stand first because getenv takes the first match when a name occurs
    // twice.
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv, const std::filesystem::path& errorFile) {
    pid_t pid = spawnProgram(program, args, extraEnv, errorFile);
    if (pid < 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status and gives -1; one that exits with 3 gives 3.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace plenvio_test
