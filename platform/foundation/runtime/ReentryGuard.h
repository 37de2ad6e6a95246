#pragma once
// A guard for work that may reach the same record again through other records (a save that
// saves its parent, whose save saves its versions, whose save saves the diagram it began
// with). Invariant: on a thread, the work on one key is under way at most once; a guard made
// for a key already under way deeper in the stack is not entered, and its caller returns, so
// the walk ends even when no step makes progress (a store that refuses every write).
#include <vector>

namespace platform {

class ReentryGuard {
public:
    explicit ReentryGuard(const void* key);
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    // NO when the work on the key was under way already: the caller returns.
    explicit operator bool() const { return entered_; }

private:
    // The keys under way on this thread, innermost last: a few at most.
    static std::vector<const void*>& underWay();

    bool entered_;
};

}  // namespace platform
