#pragma once
// Invariants checked while the program runs. PV_CHECK_INVARIANT(problem) takes what a verify
// function answers: what breaks an invariant, empty when nothing does. In a build that checks
// (PLENVIO_INVARIANTS: the debug build the tests run, the fuzzers' and the thread checker's),
// a problem writes "FILE:LINE: invariant broken: CHECK: PROBLEM" to standard error and aborts,
// so the test that got there fails and says where. In a release build the expression is
// compiled but never evaluated, and costs nothing.
//
// Call it where a state changes (the end of a save, of an undo step, of a touch), not inside a
// walk: the verify functions are themselves walks over what they check.
#include <string>
#include <string_view>

namespace platform {

// Whether this build checks its invariants.
#if defined(PLENVIO_INVARIANTS) && PLENVIO_INVARIANTS
inline constexpr bool kChecksInvariants = true;
#else
inline constexpr bool kChecksInvariants = false;
#endif

// Writes where and what broke to standard error, then aborts.
[[noreturn]] void invariantBroken(const char* file, int line, const char* check, std::string_view problem);

}  // namespace platform

#if defined(PLENVIO_INVARIANTS) && PLENVIO_INVARIANTS
#define PV_CHECK_INVARIANT(problem)                                                        \
    do {                                                                                   \
        if (const std::string pvProblem_ = (problem); !pvProblem_.empty())                 \
            ::platform::invariantBroken(__FILE__, __LINE__, #problem, pvProblem_);         \
    } while (false)
#else
#define PV_CHECK_INVARIANT(problem)                \
    do {                                           \
        static_cast<void>(sizeof((problem)));      \
    } while (false)
#endif
