#pragma once
// The answer an upper layer registers for what the model asks through one of its interfaces
// (DiagramSharing, StoredReports, LaunchSteps, WorkCalendars): registered at the start of a
// program, for the life of the process (test resets keep it: it is wiring, not state).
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
    static void set(Interface* answer) { slot() = answer; }

private:
    static Interface*& slot() {
        static Interface* answer = nullptr;
        return answer;
    }
};
