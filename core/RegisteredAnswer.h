#pragma once
// The answer an upper layer registers for what the model asks through one of its interfaces
// (DiagramSharing, StoredReports, LaunchSteps): registered at the start of a program, for the
// life of the process (test resets keep it: it is wiring, not state); until then, the stand-in
// the interface's accessor gives.
template <class Interface>
class RegisteredAnswer {
public:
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
