/*
 * Keeps callers free of null checks: until steps are registered, their calls reach an object whose
 * methods do nothing.
 */
#include "core/LaunchSteps.h"

#include "core/RegisteredAnswer.h"

namespace {

class NoSteps final : public LaunchSteps {
public:
    void stateLoaded() override {}
    void launched(AppDelegate_Base&) override {}
    void becameActive() override {}
    void stateSaved() override {}
};

}  // namespace

LaunchSteps& launchSteps() {
    // Static, because the reference returned may outlive this call.
    static NoSteps none;
    return RegisteredAnswer<LaunchSteps>::orStandIn(none);
}

void registerLaunchSteps(LaunchSteps* steps) { RegisteredAnswer<LaunchSteps>::set(steps); }
