#pragma once
// The answer an upper layer registers for what the model asks through one of its interfaces
// (DiagramSharing, StoredReports, LaunchSteps, WorkCalendars, RunParts): registered at the
// start of a program, for the life of the process (test resets keep it: it is wiring, not
// state).
#include <cstdio>
#include <cstdlib>

template <class Interface>
class RegisteredAnswer {
public:
    // The registered answer, or nullptr before one is.
    static Interface* get() { return slot(); }
    // The registered answer, or the interface's stand-in before one is.
    static Interface& orStandIn(Interface& standIn) {
        Interface* a = slot();
        return a ? *a : standIn;
    }
    // The registered answer, for an interface without which the model cannot be right: before
    // one is registered, a program that forgot registerModelParts stops, saying what `what` is.
    static Interface& required(const char* what) {
        Interface* a = slot();
        if (a == nullptr) {
            std::fprintf(stderr, "%s asked before registerModelParts() was called\n", what);
            std::abort();
        }
        return *a;
    }
    static void set(Interface* answer) { slot() = answer; }

private:
    static Interface*& slot() {
        static Interface* answer = nullptr;
        return answer;
    }
};
