#pragma once
// The child side of the first-time benchmarks (bench/FirstTimeBench.cpp): the benchmark program
// runs itself again, the action named in its environment, to time it in a fresh process.
namespace bench {

// Whether this process is such a child.
bool isFirstTimeChild();
// Launches, does the action and prints its times; the process's exit code.
int runFirstTimeChild();

}  // namespace bench
