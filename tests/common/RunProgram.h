#pragma once
// Starts a program built beside the tests (with an argument vector, no shell), and waits.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plenvio_test {
// Starts `program args...` without waiting: its pid, or -1. `extraEnv` entries ("NAME=value")
// come before this process's environment; the child's standard error goes to `errorFile` when
// given.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv = {}, const std::filesystem::path& errorFile = {});
// The exit status of `program args...`, or -1.
int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv = {}, const std::filesystem::path& errorFile = {});
}  // namespace plenvio_test
