#pragma once
// Process-wide state (singletons, caches, registries, switches, the run loop and queues)
// registers how to clear itself here, so each test starts from a clean process.
// Invariant: one entry per key; resets run in reverse order of first registration, so
// state created later (which may lean on earlier state) is cleared first.
#include <functional>
#include <string>

namespace platform {

// Registers (or replaces) the reset known by `key`. Call it when the state is created.
void registerReset(const std::string& key, std::function<void()> reset);

// Runs every registered reset. The tests' fixture calls it before and after each test.
void resetProcessState();

// A class-wide switch that tests turn (comparing a kept index with the walk it replaces):
// `initial` from its first use, and again after every reset. `key` names its reset.
bool& resettableSwitch(const std::string& key, bool initial);

}  // namespace platform
